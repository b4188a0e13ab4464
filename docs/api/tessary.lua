---@meta
-- The host's script API, written by `tessary api` from the type registry. Do not edit.
-- Vectors cross calls as separate numbers (x, y, z); fields hold them as tables {x=, y=, z=}.
-- Out-parameters are extra results after the return value.

---@class AnimationClip
---@field name string read-only
---@field length number read-only
---@field loop boolean
---@field frameRate number
AnimationClip = {}

---@class AnimationController
---@field clips AnimationClip?[] read-only
AnimationController = {}

---@class AnimationStateMachine : Component
---@field speed number
---@field controller AnimationController?
AnimationStateMachine = {}

---@param arg1 string
---@return integer result
function AnimationStateMachine.NameId(arg1) end

---@param arg1 integer
---@param arg2 integer
---@overload fun(self: AnimationStateMachine, arg1: string, arg2: integer)
function AnimationStateMachine:SetInteger(arg1, arg2) end

---@param arg1 integer
---@return integer result
---@overload fun(self: AnimationStateMachine, arg1: string): integer
function AnimationStateMachine:GetInteger(arg1) end

---@param arg1 integer
---@param arg2 number
function AnimationStateMachine:SetFloat(arg1, arg2) end

---@param arg1 integer
---@return number result
function AnimationStateMachine:GetFloat(arg1) end

---@param arg1 integer
---@param arg2 boolean
function AnimationStateMachine:SetBool(arg1, arg2) end

---@param arg1 integer
---@return boolean result
function AnimationStateMachine:GetBool(arg1) end

---@param arg1 integer
function AnimationStateMachine:SetTrigger(arg1) end

---@param arg1 integer
function AnimationStateMachine:ResetTrigger(arg1) end

---@param arg1 integer
---@param arg2 integer
---@param arg3 number
function AnimationStateMachine:Play(arg1, arg2, arg3) end

---The running application: its platform and a way to end it.
---@class App
---@field platform string read-only (static)
App = {}

---@overload fun(arg1: integer)
function App.Quit() end

---The host's settings and content folders.
---@class AppConst
---@field WebUrl string read-only (static)
---@field UpdateMode boolean read-only (static)
---@field LuaByteMode boolean read-only (static)
---@field LuaBundleMode boolean read-only (static)
---@field assetExtract boolean read-only (static)
---@field m_SimulateAssetBundleInEditor integer read-only (static)
---@field LuaTempDir string read-only (static)
---@field UserId string (static)
---@field SocketPort integer (static)
---@field SocketAddress string (static)
---@field FrameworkRoot string read-only (static)
---@field AppRoot string read-only (static)
---@field StreamingAssetsPath string read-only (static)
---@field PublishAssetsPath string read-only (static)
---@field EditorBuildsName string read-only (static)
---@field EditorBuilds string read-only (static)
---@field EditorBuildResourcePath string read-only (static)
---@field ResourceNameSplit string read-only (static)
---@field AssetName string read-only (static)
---@field patchRoot string (static)
---@field ReleasePathRoot string (static)
---@field PublishPathRoot string read-only (static)
---@field PublishResourcePath string read-only (static)
---@field ReleaseResourcePath string read-only (static)
---@field PatchFileName string read-only (static)
---@field PatchRecordFile string (static)
---@field PatchTempPath string read-only (static)
---@field SimulateAssetBundleInEditor boolean (static)
---@field DataPath string read-only (static)
---@field PatchDataPath string read-only (static)
AppConst = {}

AppConst.kSimulateAssetBundles = "SimulateAssetBundles"

AppConst.SDKMode = false

AppConst.TimerInterval = 1

AppConst.GameFrameRate = 30

AppConst.AppName = "Game"

AppConst.AppPath = "Game"

AppConst.AppResName = "Res"

AppConst.FrameWorkPath = "Tessary"

AppConst.AppPrefix = "Game_"

AppConst.ExtName = ".quenta3d"

AppConst.LuaExtName = ".bytes"

AppConst.LuaBundleName = "lua.quenta3d"

AppConst.AssetDir = "StreamingAssets"

AppConst.PublishAssetDir = "PublishAssets"

AppConst.FinalSingleFileExt = ".korvane"

AppConst.FinalSingleFile = "data.korvane"

AppConst.FinalSingleFileInfoExt = ".korvaneinfo"

AppConst.FinalSingleFileInfo = "fileInfo.korvaneinfo"

AppConst.FinalSingleFileInfoMD5 = "fileInfoMD5.korvaneinfo"

AppConst.BuildsName = "Builds"

AppConst.Builds = "Builds/"

---@return string result
function AppConst.AppContentPath() end

---@class AppView : View
AppView = {}

---@param arg1 string
function AppView:LoadingStart(arg1) end

---@param arg1 string
function AppView:LoadingProgress(arg1) end

---@param arg1 string
function AppView:UpdateProgress(arg1) end

function AppView:LoadingEnd() end

function AppView:PassUpdate() end

---@class AssetBundle : Object
---@field name string read-only
AssetBundle = {}

---@return string[] result
function AssetBundle:GetAllAssetNames() end

---@param arg1 string
---@return boolean result
function AssetBundle:Contains(arg1) end

---@param arg1 boolean
function AssetBundle:Unload(arg1) end

---@class AssetBundleManager : Manager
AssetBundleManager = {}

---@param arg1 string
function AssetBundleManager:Unload(arg1) end

---@class AssetBundleManifest : Object
AssetBundleManifest = {}

---@return string[] result
function AssetBundleManifest:GetAllAssetBundles() end

---@param arg1 string
---@return string[] result
function AssetBundleManifest:GetDirectDependencies(arg1) end

---@param arg1 string
---@return string[] result
function AssetBundleManifest:GetAllDependencies(arg1) end

---@class Base : Component
Base = {}

---@class BoxCollider : Collider
---@field size {x: number, y: number, z: number}
BoxCollider = {}

---@class BuiltinResources
BuiltinResources = {}

---@param arg1 string
---@return Object? result
function BuiltinResources.Load(arg1) end

---@class Button : Selectable
Button = {}

---@class ByteBuffer
---@field Length integer read-only
---@field Position integer read-only
---@field Remaining integer read-only
ByteBuffer = {}

---@return ByteBuffer? result
function ByteBuffer.New() end

function ByteBuffer:Close() end

---@param arg1 integer
function ByteBuffer:WriteByte(arg1) end

---@param arg1 integer
function ByteBuffer:WriteShort(arg1) end

---@param arg1 integer
function ByteBuffer:WriteInt(arg1) end

---@param arg1 integer
function ByteBuffer:WriteLong(arg1) end

---@param arg1 number
function ByteBuffer:WriteFloat(arg1) end

---@param arg1 number
function ByteBuffer:WriteDouble(arg1) end

---@param arg1 string
function ByteBuffer:WriteString(arg1) end

---@param arg1 string
function ByteBuffer:WriteBytes(arg1) end

---@return integer result
function ByteBuffer:ReadByte() end

---@return integer result
function ByteBuffer:ReadShort() end

---@return integer result
function ByteBuffer:ReadInt() end

---@return integer result
function ByteBuffer:ReadLong() end

---@return number result
function ByteBuffer:ReadFloat() end

---@return number result
function ByteBuffer:ReadDouble() end

---@return string result
function ByteBuffer:ReadString() end

---@return string result
function ByteBuffer:ReadBytes() end

---@return string result
function ByteBuffer:ToBytes() end

---@class Camera : Component
---@field fieldOfView number
---@field nearClipPlane number
---@field farClipPlane number
---@field orthographic boolean
---@field orthographicSize number
---@field rect {x: number, y: number, width: number, height: number}
---@field depth number
---@field cullingMask integer
---@field clearFlags Camera.ClearFlags
---@field backgroundColor {r: number, g: number, b: number, a: number}
---@field pixelWidth integer read-only
---@field pixelHeight integer read-only
---@field aspect number read-only
---@field main Camera? read-only (static)
---@field allCameras Camera?[] read-only (static)
---@field allCamerasCount integer read-only (static)
---@field ClearFlags Camera.ClearFlags
Camera = {}

---@enum Camera.ClearFlags
Camera.ClearFlags = {
    SolidColor = 1,
    Depth = 2,
    Nothing = 3,
}

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:WorldToScreenPoint(arg1_x, arg1_y, arg1_z) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:WorldToViewportPoint(arg1_x, arg1_y, arg1_z) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ScreenToWorldPoint(arg1_x, arg1_y, arg1_z) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ViewportToWorldPoint(arg1_x, arg1_y, arg1_z) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ScreenToViewportPoint(arg1_x, arg1_y, arg1_z) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ViewportToScreenPoint(arg1_x, arg1_y, arg1_z) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return number out1
---@return number out2
---@return number out3
function Camera:WorldToScreen(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return number out1
---@return number out2
---@return number out3
function Camera:ScreenToWorld(arg1, arg2, arg3) end

---@class CameraPosCfg
CameraPosCfg = {}

---@class Canvas : UiComponent
---@field renderMode Canvas.RenderMode
---@field sortingOrder integer
---@field scaleFactor number
---@field planeDistance number
---@field worldCamera Camera?
---@field RenderMode Canvas.RenderMode
Canvas = {}

---@enum Canvas.RenderMode
Canvas.RenderMode = {
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
}

function Canvas.ForceUpdateCanvases() end

---@class CapsuleCollider : Collider
---@field radius number
---@field height number
---@field direction CapsuleCollider.Direction
---@field Direction CapsuleCollider.Direction
CapsuleCollider = {}

---@enum CapsuleCollider.Direction
CapsuleCollider.Direction = {
    X = 0,
    Y = 1,
    Z = 2,
}

---@class CharacterController : Collider
---@field radius number
---@field height number
---@field slopeLimit number
---@field stepOffset number
---@field skinWidth number
---@field isGrounded boolean read-only
---@field velocity {x: number, y: number, z: number} read-only
---@field collisionFlags integer read-only
CharacterController = {}

CharacterController.GRAVITY = 9.81

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return integer result
function CharacterController:Move(arg1_x, arg1_y, arg1_z) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return boolean result
function CharacterController:SimpleMove(arg1_x, arg1_y, arg1_z) end

---@class ClipAnimation : Component
---@field playAutomatically boolean
---@field clip AnimationClip?
---@field clips AnimationClip?[]
---@field isPlaying boolean read-only
ClipAnimation = {}

---@param arg1 AnimationClip?
function ClipAnimation:AddClip(arg1) end

---@return integer result
function ClipAnimation:GetClipCount() end

---@return boolean result
---@overload fun(self: ClipAnimation, arg1: string): boolean
function ClipAnimation:Play() end

---@overload fun(self: ClipAnimation, arg1: string)
function ClipAnimation:Stop() end

---@param arg1 string
---@return boolean result
function ClipAnimation:IsPlaying(arg1) end

---@param arg1 string
---@param arg2 number
function ClipAnimation:SetSpeed(arg1, arg2) end

---@param arg1 string
---@return number result
function ClipAnimation:GetSpeed(arg1) end

---@param arg1 number
function ClipAnimation:SetDefaultClipSpeed(arg1) end

---@class ClippableGraphic : Graphic
---@field maskable boolean
ClippableGraphic = {}

---@class Closeup : Component
---@field focusTarget {x: number, y: number, z: number}
---@field isPlaying boolean read-only
Closeup = {}

---@overload fun(self: Closeup, curveName: string, forwardOffset: number, speed: number)
function Closeup:Begin() end

function Closeup:End() end

function Closeup:ResetToZero() end

function Closeup:RefreshAndReset() end

function Closeup:Refresh() end

---@class Collider : Component
---@field center {x: number, y: number, z: number}
---@field isTrigger boolean
---@field enabled boolean
---@field attachedBody PhysicsBody? read-only
Collider = {}

---Base of everything attached to a scene object.
---@class Component : Object
---@field name string
---@field enabled boolean
---@field isActiveAndEnabled boolean read-only
---@field sceneObject SceneObject? read-only
---@field transform Transform? read-only
Component = {}

---@class Curve : Component
---@field refreshPoints boolean
---@field points Transform?[]
---@field pointsLength integer
Curve = {}

function Curve:UpdatePoints() end

---@param arg1 number
---@return number result_x
---@return number result_y
---@return number result_z
---@overload fun(self: Curve, arg1: number, arg2: boolean): number, number, number
function Curve:GetPosition(arg1) end

---@param arg1 number
---@param arg2 number
---@return number result_x
---@return number result_y
---@return number result_z
function Curve:GetForwardNormal(arg1, arg2) end

---@return number result
function Curve:GetLength() end

---@class CurveConfig
---@field curve Curve?
---@field animCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
---@field time number
---@field lookAtTarget Transform?
---@field lookAtDirection boolean
---@field softLook boolean
---@field lookStrength number
CurveConfig = {}

---@class CurvePoint : Component
CurvePoint = {}

---@class Cutscene : Component
---@field totalTime number
---@field playOnStart boolean
---@field playEndDestroy boolean
---@field sendMsg boolean
---@field actions CutsceneAction[]
---@field sortList boolean
Cutscene = {}

function Cutscene:Reset() end

function Cutscene:Play() end

function Cutscene:Stop() end

---@class CutsceneAction
---@field name string
---@field actionType CutsceneAction.CutsceneActionType
---@field param string
---@field startTime number
---@field target SceneObject?
---@field playing boolean
---@field CutsceneActionType CutsceneAction.CutsceneActionType
CutsceneAction = {}

---@enum CutsceneAction.CutsceneActionType
CutsceneAction.CutsceneActionType = {
    PlayCurve = 0,
    PlayAnimator = 1,
    PlayAnimation = 2,
    SendMsg = 3,
    HideTarget = 4,
    ShowTarget = 5,
    ShowTalk = 6,
    TimeScale = 7,
    SetSubAnim = 8,
    PlaySound = 9,
}

---@param arg1 CutsceneAction
---@return integer result
function CutsceneAction:CompareTo(arg1) end

---@class CutsceneTarget : Component
CutsceneTarget = {}

---@class FogAndAmbient
---@field fog boolean (static)
---@field fogMode FogAndAmbient.FogMode (static)
---@field fogColor {r: number, g: number, b: number, a: number} (static)
---@field fogDensity number (static)
---@field fogStartDistance number (static)
---@field fogEndDistance number (static)
---@field ambientLight {r: number, g: number, b: number, a: number} (static)
---@field antiAliasing integer (static)
---@field FogMode FogAndAmbient.FogMode
FogAndAmbient = {}

---@enum FogAndAmbient.FogMode
FogAndAmbient.FogMode = {
    Linear = 1,
    Exponential = 2,
    ExponentialSquared = 3,
}

---@class FollowCurve : Component
---@field curve Curve?
---@field lookAtTarget Transform?
---@field time number
---@field lookAtDirection boolean
---@field animCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
---@field softLook boolean
---@field lookStrength number
---@field curveConfigs CurveConfig[]
---@field position number read-only
FollowCurve = {}

---@param arg1 integer
function FollowCurve:Play(arg1) end

---@param arg1 number
function FollowCurve:UpdateCurve(arg1) end

---@class Font
---@field atlasGeneration integer read-only
Font = {}

---A scripted scene object with an animated view, attachment roots and carried effects.
---@class GAnimBehaviour : GBehaviour
GAnimBehaviour = {}

function GAnimBehaviour:Init() end

---@param arg1 string
function GAnimBehaviour:AddRoot(arg1) end

---@param arg1 integer
---@param arg2 string
function GAnimBehaviour:ChangeRoot(arg1, arg2) end

---@param arg1 integer
---@return Transform? result
function GAnimBehaviour:GetRoot(arg1) end

---@param arg1 integer
---@return number out1
---@return number out2
---@return number out3
function GAnimBehaviour:GetRootPosition(arg1) end

---@param arg1 integer
---@return number out1
---@return number out2
---@return number out3
---@return number out4
function GAnimBehaviour:GetRootRotation(arg1) end

---@param arg1 integer
---@return number out1
---@return number out2
---@return number out3
function GAnimBehaviour:GetRootEuler(arg1) end

---@param arg1 GBehaviour?
---@param arg2 integer
function GAnimBehaviour:CopyRootTo(arg1, arg2) end

---@param arg1 GEffect?
---@param arg2 integer
function GAnimBehaviour:AddEffect(arg1, arg2) end

---@param arg1 GEffect?
---@param arg2 integer
function GAnimBehaviour:AddAutoEffect(arg1, arg2) end

---@param arg1 GEffect?
function GAnimBehaviour:ClearEffect(arg1) end

function GAnimBehaviour:ClearAutoEffect() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GAnimBehaviour:SetAnimPosition(arg1, arg2, arg3) end

---@param arg1 integer
function GAnimBehaviour:ChangeMaterial(arg1) end

---@param arg1 Material?
function GAnimBehaviour:AddMaterial(arg1) end

---@param arg1 integer
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@param arg5 number
function GAnimBehaviour:ChangeMaterialColor(arg1, arg2, arg3, arg4, arg5) end

function GAnimBehaviour:ResetMaterial() end

---@param arg1 integer
---@param arg2 integer
function GAnimBehaviour:SetAnimInteger(arg1, arg2) end

---@param arg1 integer
---@return integer result
function GAnimBehaviour:GetAnimInteger(arg1) end

---@param arg1 Object?
function GAnimBehaviour:SetAnimatorController(arg1) end

---@param arg1 number
function GAnimBehaviour:SetAnimSpeed(arg1) end

---@return number result
function GAnimBehaviour:GetAnimSpeed() end

function GAnimBehaviour:PlayAnimFromBegin() end

---@param arg1 function
function GAnimBehaviour:SetFrameEventCallback(arg1) end

function GAnimBehaviour:ShowPointer() end

---Base of the scene objects the scripts drive: callbacks, Dispose, transform operations.
---@class GBehaviour : Component
---@field onAwake function
---@field onDestroy function
---@field onUpdate function
---@field IsDisposed boolean read-only
GBehaviour = {}

function GBehaviour:Dispose() end

function GBehaviour:Show() end

function GBehaviour:Hide() end

---@param arg1 Transform?
function GBehaviour:SetParent(arg1) end

---@param arg1 string
---@return Transform? result
function GBehaviour:FindChild(arg1) end

---@param arg1 string
---@param arg2 table
---@return Component? result
function GBehaviour:GetChildComponent(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GBehaviour:LookAt(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
function GBehaviour:LookDir(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GBehaviour:SetPosition(arg1, arg2, arg3) end

---@return number out1
---@return number out2
---@return number out3
function GBehaviour:GetPosition() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
function GBehaviour:SetRotation(arg1, arg2, arg3, arg4) end

---@return number out1
---@return number out2
---@return number out3
---@return number out4
function GBehaviour:GetRotation() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GBehaviour:SetEuler(arg1, arg2, arg3) end

---@return number out1
---@return number out2
---@return number out3
function GBehaviour:GetEuler() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GBehaviour:SetLocalScale(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GBehaviour:RotateTowards2D(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
function GBehaviour:RotateTowards(arg1, arg2, arg3, arg4) end

---@param arg1 GBehaviour?
function GBehaviour:CopyTransformTo(arg1) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GBehaviour:Translate(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return number out1
---@return number out2
---@return number out3
function GBehaviour:TransformPoint(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return number out1
---@return number out2
---@return number out3
function GBehaviour:InverseTransformPoint(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GBehaviour:SetForward(arg1, arg2, arg3) end

---@return number out1
---@return number out2
---@return number out3
function GBehaviour:GetForward() end

---@return number out1
---@return number out2
---@return number out3
function GBehaviour:GetRight() end

---@param arg1 integer
function GBehaviour:SetLayer(arg1) end

---@class GBullet : GBehaviour
GBullet = {}

function GBullet:ResetRotation() end

---@class GCamera : GBehaviour
---@field pause boolean
---@field lockTouch boolean
---@field minVertical number
---@field maxVertical number
---@field t number
---@field height number
---@field distance number
---@field offset {x: number, y: number, z: number}
---@field angleFar integer
---@field debugMode boolean
---@field onLateUpdate function
---@field lockPos boolean
---@field battleCamera Camera? read-only (static)
GCamera = {}

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GCamera:SetFocus(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GCamera:SetNear(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GCamera:SetFar(arg1, arg2, arg3) end

function GCamera:GotoDestination() end

function GCamera:Step() end

---@param arg1 number
function GCamera:SetT(arg1) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@param arg5 number
---@param arg6 number
function GCamera:Reset(arg1, arg2, arg3, arg4, arg5, arg6) end

---@param arg1 integer
function GCamera:ResetFar(arg1) end

---@param arg1 string
---@param arg2 Component?
function GCamera:StartAnimation(arg1, arg2) end

function GCamera:StopAnimation() end

function GCamera:StopAnimationAndAlign() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GCamera:StartBlur(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GCamera:StartWave(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GCamera:StartVortext(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GCamera:StartBlurByCenter(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
function GCamera:StartWaveByCenter(arg1, arg2) end

---@param arg1 number
---@param arg2 number
function GCamera:StartVortexByCenter(arg1, arg2) end

function GCamera:StopCameraEffect() end

---@param arg1 number
---@param arg2 number
function GCamera:Shake(arg1, arg2) end

function GCamera:Float() end

---@param arg1 integer
function GCamera:SetCullingMask(arg1) end

function GCamera:RevertCullingMask() end

function GCamera:Dispose() end

---@class GCameraFloat : Component
GCameraFloat = {}

---@class GColorFlash : Component
---@field delta number
---@field maxCycle integer
---@field destWidth number
---@field destColor {r: number, g: number, b: number, a: number}
---@field colorName string
GColorFlash = {}

function GColorFlash:AddFlash() end

---@class GDamageTextPanel : GBehaviour
---@field items SceneObject?[]
---@field maxCount integer[]
---@field comboNode SceneObject?
---@field comboText Text?
---@field comboTextAnim ClipAnimation?
---@field comboImage Image?
---@field comboSprites Sprite?[]
---@field comboImageAnim ClipAnimation?
---@field comboShowTime number
GDamageTextPanel = {}

---@param arg1 integer
---@param arg2 integer
function GDamageTextPanel:Init(arg1, arg2) end

---@param arg1 integer
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@param arg5 integer
---@param arg6 number
function GDamageTextPanel:Play(arg1, arg2, arg3, arg4, arg5, arg6) end

---@param arg1 integer
---@param arg2 integer
function GDamageTextPanel:Combo(arg1, arg2) end

---A particle effect played, paused and finished as one thing, with a life time.
---@class GEffect : GBehaviour
---@field ctrlMaxPsCount boolean
---@field includeAnim boolean
---@field onFinish function
---@field updateRotate boolean
---@field autoClear boolean
GEffect = {}

---@param arg1 number
function GEffect:SetLifeTime(arg1) end

function GEffect:Play() end

function GEffect:Stop() end

function GEffect:Pause() end

function GEffect:Resume() end

function GEffect:Finish() end

---@return boolean result
function GEffect:IsFinish() end

---@param arg1 number
function GEffect:SetSimulateSpeed(arg1) end

---@param arg1 number
function GEffect:SetPercent(arg1) end

---@param arg1 integer
function GEffect:SetSortingOrder(arg1) end

---@class GFrameEvent : Component
GFrameEvent = {}

---@param arg1 integer
function GFrameEvent:OnFrameEvent(arg1) end

---@class GHpBar : GBehaviour
---@field bar MeshRenderer?
GHpBar = {}

---@param arg1 number
---@param arg2 number
function GHpBar:SetHp(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GHpBar:SetWorldPos(arg1, arg2, arg3) end

---@class GItem : GBehaviour
---@field maxSpeed number
GItem = {}

---@param arg1 function
function GItem:Init(arg1) end

---@param arg1 GRole?
function GItem:StartFly(arg1) end

function GItem:Dispose() end

---@class GMPointer : GBehaviour
GMPointer = {}

---@class GMaterialShow : Component
---@field _Material Material?
GMaterialShow = {}

---@class GMoveAround : GBehaviour
---@field distance number
---@field rotSpeed number
---@field t number
---@field eulerCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
---@field heighCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
GMoveAround = {}

---@param arg1 number
---@param arg2 number
---@return number result
function GMoveAround:GotoDest(arg1, arg2) end

---@class GRole : GAnimBehaviour
---@field sqrDisPickNextWayPoint number
---@field onPathComplete function
GRole = {}

---@param arg1 SceneObject?
---@param arg2 number
---@param arg3 boolean
function GRole:InitRole(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
function GRole:InitCharCtrl(arg1, arg2) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GRole:SearchPath(arg1, arg2, arg3) end

---@param arg1 number
---@return number out1
---@return number out2
---@return number out3
function GRole:MovePath(arg1) end

---@return boolean result
function GRole:IsCloseTo() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GRole:CharMove(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
function GRole:CharSimpleMove(arg1, arg2) end

---@param arg1 boolean
function GRole:SetCharCtrlEnabled(arg1) end

function GRole:Dispose() end

---@class GShake : Component
GShake = {}

---@class GShowPointer : Component
GShowPointer = {}

---@class GStayBeside : GBehaviour
---@field height number
---@field offset number
---@field t number
---@field xT number
---@field curMode GStayBeside.MODE
---@field MODE GStayBeside.MODE
GStayBeside = {}

---@enum GStayBeside.MODE
GStayBeside.MODE = {
    RIGHT = 0,
    AROUND = 1,
}

---@param arg1 number
---@param arg2 number
---@param arg3 number
function GStayBeside:SetHeroPos(arg1, arg2, arg3) end

---@class GTween : Component
GTween = {}

---@class GTweenBlur : Tween
---@field _Material Material?
---@field startX number
---@field startY number
---@field from number
---@field to number
---@field value number
GTweenBlur = {}

---@param arg1 number
---@param arg2 number
function GTweenBlur:SetCenter(arg1, arg2) end

---@class GTweenDivide : Component
---@field xSpeed number
---@field sSpeed number
GTweenDivide = {}

function GTweenDivide:Begin() end

---@return number result
function GTweenDivide:Stop() end

---@class GTweenDoor : Tween
GTweenDoor = {}

function GTweenDoor:PlayReverse() end

function GTweenDoor:OnFinishTween() end

---@class GTweenMaterial : Tween
---@field render Renderer?
---@field modifyStyle GTweenMaterial.ModifyStyle
---@field modifyName string
---@field fromNumber number
---@field toNumber number
---@field valueNumber number
---@field fromColor {r: number, g: number, b: number, a: number}
---@field toColor {r: number, g: number, b: number, a: number}
---@field valueColor {r: number, g: number, b: number, a: number}
---@field sharedMateral boolean
---@field ModifyStyle GTweenMaterial.ModifyStyle
GTweenMaterial = {}

---@enum GTweenMaterial.ModifyStyle
GTweenMaterial.ModifyStyle = {
    Number = 0,
    Color = 1,
    Vector2 = 2,
    Vector3 = 3,
}

---@class GTweenParticle : Tween
---@field fromNumber number
---@field toNumber number
---@field valueNumber number
GTweenParticle = {}

---@param arg1 number
function GTweenParticle:SetPercent(arg1) end

---@class GTweenVortex : Tween
---@field _Material Material?
---@field amplitude number
---@field waveWidth number
---@field from number
---@field to number
---@field value number
GTweenVortex = {}

---@param arg1 number
---@param arg2 number
function GTweenVortex:SetCenter(arg1, arg2) end

---@param arg1 number
---@param arg2 number
function GTweenVortex:SetWave(arg1, arg2) end

---@class GTweenWave : Tween
---@field _Material Material?
---@field amplitude number
---@field waveWidth number
---@field from number
---@field to number
---@field value number
GTweenWave = {}

---@param arg1 number
---@param arg2 number
function GTweenWave:SetCenter(arg1, arg2) end

---@param arg1 number
---@param arg2 number
function GTweenWave:SetWave(arg1, arg2) end

---@class GWeapon : GBehaviour
GWeapon = {}

---@param arg1 Material?
function GWeapon:AddMaterial(arg1) end

---@param arg1 integer
function GWeapon:ChangeMaterial(arg1) end

---@param arg1 integer
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@param arg5 number
function GWeapon:ChangeMaterialColor(arg1, arg2, arg3, arg4, arg5) end

---@param arg1 integer
---@return number out1
---@return number out2
---@return number out3
---@return number out4
function GWeapon:GetMaterialColor(arg1) end

function GWeapon:ResetMaterial() end

---@param arg1 integer
---@param arg2 integer
function GWeapon:SetAnimInteger(arg1, arg2) end

---@param arg1 integer
---@return integer result
function GWeapon:GetAnimInteger(arg1) end

---@param arg1 number
function GWeapon:SetAnimSpeed(arg1) end

---@param arg1 integer
function GWeapon:SetRenderLayer(arg1) end

---@param arg1 function
function GWeapon:SetFrameEventCallback(arg1) end

---@param arg1 Transform?
function GWeapon:AddParentRoot(arg1) end

---@param arg1 integer
function GWeapon:ChangeToRoot(arg1) end

---@param arg1 boolean
function GWeapon:PlayMaterialTween(arg1) end

function GWeapon:Dispose() end

---@class GWingman : GAnimBehaviour
---@field m_Role GRole?
---@field sqrDistance number
---@field height number
---@field t number
---@field rotSpeed number
---@field UPDATE_MODE GWingman.UPDATE_MODE
GWingman = {}

---@enum GWingman.UPDATE_MODE
GWingman.UPDATE_MODE = {
    NONE = 0,
    FOLLOW = 1,
}

---@param arg1 GRole?
function GWingman:Follow(arg1) end

---@return number out1_x
---@return number out1_y
---@return number out1_z
function GWingman:GetHeroPos() end

---@param arg1 boolean
function GWingman:PlayMaterialTween(arg1) end

function GWingman:Dispose() end

---@class GameManager : Manager
---@field downloadFiles string[] read-only
GameManager = {}

---@param arg1 string
---@return boolean result
function GameManager:IsDownOK(arg1) end

---@param arg1 string
function GameManager:OnUpdateFailed(arg1) end

---@class Graphic : UiComponent
---@field color {r: number, g: number, b: number, a: number}
---@field raycastTarget boolean
---@field alpha number
Graphic = {}

---@param arg1 number
---@param arg2 number
---@param arg3 boolean
function Graphic:CrossFadeAlpha(arg1, arg2, arg3) end

function Graphic:SetAllDirty() end

function Graphic:SetVerticesDirty() end

function Graphic:SetLayoutDirty() end

---@class Graphics
---@field supportsImagePostProcessing boolean read-only (static)
Graphics = {}

---@class Image : ClippableGraphic
---@field sprite Sprite?
Image = {}

function Image:SetNativeSize() end

---@class Input
---@field anyKey boolean read-only (static)
---@field touchCount integer read-only (static)
---@field padCount integer read-only (static)
---@field padsChanged boolean read-only (static)
---@field typedText string read-only (static)
---@field compositionText string read-only (static)
---@field TouchPhase Input.TouchPhase
Input = {}

---@enum Input.TouchPhase
Input.TouchPhase = {
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
}

---@param arg1 string
---@return number result
function Input.GetAxis(arg1) end

---@param arg1 string
---@return number result
function Input.GetAxisRaw(arg1) end

---@param arg1 string
---@return boolean result
function Input.GetKey(arg1) end

---@param arg1 string
---@return boolean result
function Input.GetKeyDown(arg1) end

---@param arg1 string
---@return boolean result
function Input.GetKeyUp(arg1) end

---@param arg1 integer
---@return boolean result
function Input.GetMouseButton(arg1) end

---@param arg1 integer
---@return boolean result
function Input.GetMouseButtonDown(arg1) end

---@param arg1 integer
---@return boolean result
function Input.GetMouseButtonUp(arg1) end

---@return number out1
---@return number out2
function Input.GetMousePosition() end

---@return number out1
---@return number out2
function Input.GetScrollDelta() end

---@param arg1 string
---@return boolean result
function Input.GetButton(arg1) end

---@param arg1 string
---@return boolean result
function Input.GetButtonDown(arg1) end

---@param arg1 string
---@return boolean result
function Input.GetButtonUp(arg1) end

---@param arg1 integer
---@return string result
function Input.GetPadName(arg1) end

---@param arg1 integer
---@return boolean result
---@return integer out1
---@return number out2
---@return number out3
---@return integer out4
function Input.GetTouch(arg1) end

---@class InputField : Selectable
---@field text string
---@field caretPosition integer
---@field characterLimit integer
---@field textComponent Text?
---@field compositionText string read-only
---@field isFocused boolean read-only
InputField = {}

---@class KvCameraController : Component
KvCameraController = {}

---@class KvColorFlash : Component
---@field delta number
---@field maxCycle integer
---@field destWidth number
---@field destColor {r: number, g: number, b: number, a: number}
KvColorFlash = {}

---@param arg1_r number
---@param arg1_g number
---@param arg1_b number
---@param arg1_a number
function KvColorFlash:setFlashColor(arg1_r, arg1_g, arg1_b, arg1_a) end

function KvColorFlash:addFlash() end

---@class KvEmpty4Raycast : ClippableGraphic
KvEmpty4Raycast = {}

---@class KvGameAnimator : Component
KvGameAnimator = {}

---@param arg1 boolean
function KvGameAnimator:PlayTween(arg1) end

---@class KvGameCamera : Component
KvGameCamera = {}

---@class KvGuideHelper : Component
---@field guideRoot Transform?
---@field Instance KvGuideHelper? (static)
---@field uiCamera Camera? (static)
KvGuideHelper = {}

---@param arg1 string
---@return boolean result
function KvGuideHelper:uiExists(arg1) end

---@param arg1 string
---@return Transform? result
function KvGuideHelper:findUi(arg1) end

---@param arg1 string
---@param arg2 Component?
---@param arg3 Camera?
---@return number result_x
---@return number result_y
---@overload fun(self: KvGuideHelper, arg1: string, arg2: Component?): number, number
function KvGuideHelper:getUiPosition(arg1, arg2, arg3) end

---@param arg1 string
function KvGuideHelper:tryClick(arg1) end

---@class KvItemCloner : Component
KvItemCloner = {}

function KvItemCloner:refresh() end

---@class KvNativeBridge : Component
KvNativeBridge = {}

KvNativeBridge.NAME = "NativeBridge"

---@param arg1 function
function KvNativeBridge.Init(arg1) end

---@param arg1 string
function KvNativeBridge.SendToSdk(arg1) end

---@param arg1 string
function KvNativeBridge:OnResult(arg1) end

---@class KvScrollRect : UiComponent
---@field content RectTransform?
---@field horizontal boolean
---@field vertical boolean
---@field movementType KvScrollRect.MovementType
---@field elasticity number
---@field inertia boolean
---@field decelerationRate number
---@field scrollSensitivity number
---@field viewport RectTransform?
---@field velocity {x: number, y: number}
---@field normalizedPosition {x: number, y: number}
---@field horizontalNormalizedPosition number
---@field verticalNormalizedPosition number
---@field viewRect RectTransform? read-only
---@field onCenter function
---@field createCallback function
---@field changeCallback function
---@field itemTemplate SceneObject?
---@field itemSpace {x: number, y: number}
---@field totalCount integer
---@field itemNumber integer
---@field centerOnChild boolean
---@field padding {x: number, y: number}
---@field MovementType KvScrollRect.MovementType
KvScrollRect = {}

---@enum KvScrollRect.MovementType
KvScrollRect.MovementType = {
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
}

function KvScrollRect:StopMovement() end

---@overload fun(self: KvScrollRect, arg1: integer)
function KvScrollRect:RefreshList() end

---@return integer result
function KvScrollRect:Next() end

---@return integer result
function KvScrollRect:Previous() end

---@param arg1_x number
---@param arg1_y number
function KvScrollRect:handleScrollRectValueChange(arg1_x, arg1_y) end

---@param arg1 UIPointerEvent?
function KvScrollRect:OnInitializePotentialDrag(arg1) end

---@param arg1 UIPointerEvent?
function KvScrollRect:OnBeginDrag(arg1) end

---@param arg1 UIPointerEvent?
function KvScrollRect:OnDrag(arg1) end

---@param arg1 UIPointerEvent?
function KvScrollRect:OnEndDrag(arg1) end

---@param arg1 UIPointerEvent?
function KvScrollRect:OnScroll(arg1) end

---@class KvShadow : Component
KvShadow = {}

KvShadow.MAX_Y = 3

---@param arg1 SceneObject?
---@param arg2 number
function KvShadow:SetShadow(arg1, arg2) end

---@class KvSpriteSheet : Component
KvSpriteSheet = {}

---@class KvToggle : Selectable
---@field toggleTransition KvToggle.ToggleTransition
---@field graphic RectTransform?
---@field isOn boolean
---@field group KvToggleGroup?
---@field ToggleTransition KvToggle.ToggleTransition
KvToggle = {}

---@enum KvToggle.ToggleTransition
KvToggle.ToggleTransition = {
    None = 0,
    Fade = 1,
}

---@param arg1 function
---@return integer result
function KvToggle:AddValueChangedListener(arg1) end

---@param arg1 integer
---@return boolean result
function KvToggle:RemoveValueChangedListener(arg1) end

---@class KvToggleGroup : UiComponent
KvToggleGroup = {}

---@class KvTriggerCallback : Component
---@field onEnter function
---@field onExit function
KvTriggerCallback = {}

---@class KvTweenDirector : Component
---@field m_actor SceneObject?
KvTweenDirector = {}

KvTweenDirector.TYPE_POSITION = 0

KvTweenDirector.TYPE_ROTATION = 1

---@overload fun(self: KvTweenDirector, arg1_x: number, arg1_y: number, arg1_z: number, arg2_x: number, arg2_y: number, arg2_z: number)
function KvTweenDirector:Init() end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@overload fun(self: KvTweenDirector, arg1_x: number, arg1_y: number, arg1_z: number, arg2: number, arg3: number, arg4: function, arg5: Tween.Method)
function KvTweenDirector:AddNextPosition(arg1_x, arg1_y, arg1_z, arg2, arg3, arg4) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@overload fun(self: KvTweenDirector, arg1_x: number, arg1_y: number, arg1_z: number, arg2: number, arg3: number, arg4: function, arg5: Tween.Method)
function KvTweenDirector:AddNextRotation(arg1_x, arg1_y, arg1_z, arg2, arg3, arg4) end

function KvTweenDirector:Play() end

function KvTweenDirector:Clear() end

---The project's layer names.
---@class Layers
Layers = {}

---@param arg1 string
---@return integer result
function Layers.NameToLayer(arg1) end

---@param arg1 integer
---@return string result
function Layers.LayerToName(arg1) end

---@class Light : Component
---@field color {r: number, g: number, b: number, a: number}
---@field intensity number
Light = {}

---@class LookAtInEditor : Component
LookAtInEditor = {}

---@class LuaBehaviour : View
---@field initialize boolean (static)
---@field luaTableObject table
LuaBehaviour = {}

---@param arg1 table
---@overload fun(self: LuaBehaviour, arg1: table, arg2: string)
function LuaBehaviour:OnInit(arg1) end

---@param arg1 table
function LuaBehaviour:setLuaScript(arg1) end

---@return table result
function LuaBehaviour:getLuaScript() end

---@param arg1 SceneObject?
---@param arg2 function
function LuaBehaviour:AddClick(arg1, arg2) end

---@param arg1 SceneObject?
function LuaBehaviour:RemoveClick(arg1) end

function LuaBehaviour:ClearClick() end

function LuaBehaviour:OnClick() end

---@param arg1 SceneObject?
function LuaBehaviour:OnClickEvent(arg1) end

---@param arg1 Object?
---@param arg2 Object?
function LuaBehaviour:OnOccurCollider(arg1, arg2) end

---@param arg1 function
---@param ... any
---@return any result
function LuaBehaviour:CallLuaFunction(arg1, ...) end

---@class LuaManager : Manager
LuaManager = {}

function LuaManager:InitStart() end

---@param arg1 string
---@return boolean result
function LuaManager:DoFile(arg1) end

---@param arg1 string
---@param ... any
---@return any result
function LuaManager:CallFunction(arg1, ...) end

function LuaManager:LuaGC() end

---MD5 digests as 32 lower-case hex digits
---@class MD5Encrypt
MD5Encrypt = {}

---@param arg1 string
---@return string result
function MD5Encrypt.encrypt(arg1) end

---@param arg1 string
---@return string result
function MD5Encrypt.encrypt16(arg1) end

---@class Main : Component
Main = {}

---@class Manager : Base
Manager = {}

---@class ManagerName
ManagerName = {}

ManagerName.Lua = "LuaManager"

ManagerName.Game = "GameManager"

ManagerName.Timer = "TimeManager"

ManagerName.Sound = "SoundManager"

ManagerName.Panel = "PanelManager"

ManagerName.Network = "NetworkManager"

ManagerName.Resource = "ResourceManager"

ManagerName.Thread = "ThreadManager"

ManagerName.AssetBundle = "AssetBundleManager"

---@class MapHelper : Component
MapHelper = {}

---@class MapObject : Component
---@field MapObjectTypes MapObject.MapObjectTypes
MapObject = {}

---@enum MapObject.MapObjectTypes
MapObject.MapObjectTypes = {
    区域 = 0,
    障碍 = 1,
    NPC = 2,
    起点 = 3,
    路径点 = 4,
}

---A shader and its property values. Material.New() draws with the default shader; set color and mainTexture, or name a shader: Material.New("Unlit/Texture").
---@class Material : Object
---@field shader Shader?
---@field name string read-only
---@field color {r: number, g: number, b: number, a: number}
---@field mainTexture Texture?
---@field renderQueue integer
Material = {}

---@return Material? result
---@overload fun(arg1: string): Material?
function Material.New() end

---@param arg1 integer
---@return boolean result
---@overload fun(self: Material, arg1: string): boolean
function Material:HasProperty(arg1) end

---@param arg1 integer
---@param arg2 number
---@overload fun(self: Material, arg1: string, arg2: number)
function Material:SetFloat(arg1, arg2) end

---@param arg1 integer
---@return number result
---@overload fun(self: Material, arg1: string): number
function Material:GetFloat(arg1) end

---@param arg1 integer
---@param arg2 integer
---@overload fun(self: Material, arg1: string, arg2: integer)
function Material:SetInt(arg1, arg2) end

---@param arg1 integer
---@return integer result
---@overload fun(self: Material, arg1: string): integer
function Material:GetInt(arg1) end

---@param arg1 integer
---@param arg2_r number
---@param arg2_g number
---@param arg2_b number
---@param arg2_a number
---@overload fun(self: Material, arg1: string, arg2_r: number, arg2_g: number, arg2_b: number, arg2_a: number)
function Material:SetColor(arg1, arg2_r, arg2_g, arg2_b, arg2_a) end

---@param arg1 integer
---@return number result_r
---@return number result_g
---@return number result_b
---@return number result_a
---@overload fun(self: Material, arg1: string): number, number, number, number
function Material:GetColor(arg1) end

---@param arg1 integer
---@param arg2_x number
---@param arg2_y number
---@param arg2_z number
---@param arg2_w number
---@overload fun(self: Material, arg1: string, arg2_x: number, arg2_y: number, arg2_z: number, arg2_w: number)
function Material:SetVector(arg1, arg2_x, arg2_y, arg2_z, arg2_w) end

---@param arg1 integer
---@return number result_x
---@return number result_y
---@return number result_z
---@return number result_w
---@overload fun(self: Material, arg1: string): number, number, number, number
function Material:GetVector(arg1) end

---@param arg1 integer
---@param arg2 Texture?
---@overload fun(self: Material, arg1: string, arg2: Texture?)
function Material:SetTexture(arg1, arg2) end

---@param arg1 integer
---@return Texture? result
---@overload fun(self: Material, arg1: string): Texture?
function Material:GetTexture(arg1) end

---@param arg1 integer
---@param arg2_x number
---@param arg2_y number
---@overload fun(self: Material, arg1: string, arg2_x: number, arg2_y: number)
function Material:SetTextureOffset(arg1, arg2_x, arg2_y) end

---@param arg1 integer
---@return number result_x
---@return number result_y
function Material:GetTextureOffset(arg1) end

---Triangle geometry. Triangles index the vertices from 0, three to a triangle, clockwise seen from the side that shows.
---@class Mesh : Object
---@field vertices {x: number, y: number, z: number}[]
---@field colors {r: number, g: number, b: number, a: number}[]
---@field uv {x: number, y: number}[]
---@field triangles integer[]
---@field vertexCount integer read-only
Mesh = {}

---@return Mesh? result
function Mesh.New() end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@return Mesh? result
function Mesh.CreateBox(arg1_x, arg1_y, arg1_z) end

---@param arg1_x number
---@param arg1_y number
---@return Mesh? result
function Mesh.CreateQuad(arg1_x, arg1_y) end

---@param arg1_x number
---@param arg1_y number
---@return Mesh? result
function Mesh.CreatePlane(arg1_x, arg1_y) end

---@param arg1 number
---@return Mesh? result
---@overload fun(arg1: number, arg2: integer): Mesh?
function Mesh.CreateSphere(arg1) end

function Mesh:RecalculateBounds() end

function Mesh:Clear() end

---@class MeshFilter : Component
---@field mesh Mesh?
---@field sharedMesh Mesh?
MeshFilter = {}

---@class MeshRenderer : Renderer
MeshRenderer = {}

---@class MotionBlurEffects : Component
---@field CurShader Shader?
---@field IterationNumber number
---@field Intensity number
---@field OffsetX number
---@field OffsetY number
---@field startBlur boolean
---@field material Material? read-only
MotionBlurEffects = {}

---@class MsgProgress
---@field notice string
---@field progress number
MsgProgress = {}

---@class NativeAdvHelper
NativeAdvHelper = {}

NativeAdvHelper.CACHE_DIR = "AdvTemp"

---@param arg1 string
---@return Texture? result
function NativeAdvHelper.GetTextureFromLocal(arg1) end

---@param arg1 string
---@param arg2 Texture?
function NativeAdvHelper.SaveTextureToLocal(arg1, arg2) end

---@class NetworkManager : Manager
---@field isConnected boolean read-only
NetworkManager = {}

function NetworkManager:SendConnect() end

---@param arg1 string
---@param arg2 integer
function NetworkManager:Connect(arg1, arg2) end

---@param arg1 integer
---@param arg2 ByteBuffer?
---@return boolean result
function NetworkManager:SendMessage(arg1, arg2) end

function NetworkManager:Close() end

---@class NotiConst
NotiConst = {}

NotiConst.START_UP = "StartUp"

NotiConst.DISPATCH_MESSAGE = "DispatchMessage"

NotiConst.UPDATE_MESSAGE = "UpdateMessage"

NotiConst.UPDATE_EXTRACT = "UpdateExtract"

NotiConst.UPDATE_DOWNLOAD = "UpdateDownload"

NotiConst.UPDATE_PROGRESS = "UpdateProgress"

NotiConst.REBOOT_GAME = "RebootGame"

NotiConst.LOADING_START = "LoadingStart"

NotiConst.LOADING_PROGRESS = "LoadingProgress"

NotiConst.LOADING_END = "LoadingEnd"

---Base of every engine object.
---@class Object
---@field name string
Object = {}

---@return integer result
function Object:GetInstanceID() end

---@param object Object?
---@return boolean result
function Object.IsDestroyed(object) end

---@class PanelManager : Manager
---@field Parent Transform? read-only
PanelManager = {}

---@class ParticleRenderer : Renderer
---@field particleSize number
ParticleRenderer = {}

---@class ParticleSystem : Component
---@field duration number
---@field loop boolean
---@field playOnAwake boolean
---@field startDelay number
---@field startLifetime number
---@field emissionRate number
---@field burstCount integer
---@field startSpeed number
---@field startSize number
---@field startColor {r: number, g: number, b: number, a: number}
---@field endColor {r: number, g: number, b: number, a: number}
---@field endSize number
---@field gravityModifier number
---@field shapeAngle number
---@field shapeRadius number
---@field simulationSpace ParticleSystem.SimulationSpace
---@field maxParticles integer
---@field simulationSpeed number
---@field isPlaying boolean read-only
---@field isPaused boolean read-only
---@field isStopped boolean read-only
---@field particleCount integer read-only
---@field SimulationSpace ParticleSystem.SimulationSpace
---@field StopBehavior ParticleSystem.StopBehavior
ParticleSystem = {}

---@enum ParticleSystem.SimulationSpace
ParticleSystem.SimulationSpace = {
    Local = 0,
    World = 1,
}

---@enum ParticleSystem.StopBehavior
ParticleSystem.StopBehavior = {
    StopEmitting = 0,
    StopEmittingAndClear = 1,
}

---@param arg1 boolean
function ParticleSystem:Play(arg1) end

---@param arg1 boolean
function ParticleSystem:Pause(arg1) end

---@param arg1 boolean
---@param arg2 ParticleSystem.StopBehavior
function ParticleSystem:Stop(arg1, arg2) end

---@param arg1 boolean
function ParticleSystem:Clear(arg1) end

---@param arg1 integer
function ParticleSystem:Emit(arg1) end

---@class PatchInfo
PatchInfo = {}

PatchInfo.KEY_PATCH_LIST = "PATCH_LIST"

PatchInfo.KEY_SUB_PID = "pid"

PatchInfo.KEY_P_ID = "P_ID"

PatchInfo.KEY_HOST_CDN = "HOST_CDN"

PatchInfo.KEY_HOST = "HOST"

PatchInfo.KEY_PATCH_PATH = "PATCH_PATH"

PatchInfo.KEY_GIT_HASH = "GIT_HASH"

PatchInfo.KEY_CHANNEL = "CHANNEL"

---@return integer result
function PatchInfo:getPatchListCount() end

---@param arg1 integer
---@return integer result
function PatchInfo:getPatchIdAt(arg1) end

---@return integer result
function PatchInfo:getCurPatchId() end

function PatchInfo:printInfo() end

---@class PathSeeker : Component
---@field enabled boolean
---@field pendingCount integer read-only
PathSeeker = {}

---@class PhysicsBody : Component
---@field isKinematic boolean
---@field enabled boolean
PhysicsBody = {}

---@class Platform
---@field platform string read-only (static)
---@field isMobile boolean read-only (static)
---@field applicationDataPath string read-only (static)
---@field persistentDataPath string read-only (static)
---@field streamingAssetsPath string read-only (static)
Platform = {}

---@class PoolInfo
---@field poolName string
---@field prefab SceneObject?
---@field poolSize integer
---@field fixedSize boolean
PoolInfo = {}

---@class PositionTween : Tween
---@field from {x: number, y: number, z: number}
---@field to {x: number, y: number, z: number}
---@field worldSpace boolean
PositionTween = {}

---@param arg1 SceneObject?
---@param arg2 number
---@param arg3_x number
---@param arg3_y number
---@param arg3_z number
---@param arg4 boolean
---@return PositionTween? result
function PositionTween.Begin(arg1, arg2, arg3_x, arg3_y, arg3_z, arg4) end

---Restores a template's baked light maps.
---@class PrefabLightmapData : Component
---@field autoSet boolean
PrefabLightmapData = {}

function PrefabLightmapData:SetLightmapping() end

function PrefabLightmapData:ClearLightmapping() end

---@class Protocal
Protocal = {}

Protocal.Connect = 101

Protocal.Exception = 102

Protocal.Disconnect = 103

---@class RectTransform : Component
---@field anchorMin {x: number, y: number}
---@field anchorMax {x: number, y: number}
---@field pivot {x: number, y: number}
---@field sizeDelta {x: number, y: number}
---@field anchoredPosition {x: number, y: number}
---@field offsetMin {x: number, y: number}
---@field offsetMax {x: number, y: number}
---@field rect {x: number, y: number, width: number, height: number} read-only
RectTransform = {}

function RectTransform:ForceUpdateRectTransforms() end

---@class RectangleMask : UiComponent
RectangleMask = {}

---@class Renderer : Component
---@field sharedMaterial Material?
---@field material Material?
---@field sharedMaterials Material?[]
---@field materials Material?[]
---@field isVisible boolean read-only
---@field sortingOrder integer
---@field lightmapIndex integer
---@field lightmapScaleOffset {x: number, y: number, z: number, w: number}
Renderer = {}

---@class RendererInfo
RendererInfo = {}

---@class ResourceManager : Manager
ResourceManager = {}

---@param manifestName string
---@param initOK function
function ResourceManager:Initialize(manifestName, initOK) end

---@param abName string
---@param assetName string
---@param func function
---@overload fun(self: ResourceManager, abName: string, assetNames: string[], func: function)
function ResourceManager:LoadPrefab(abName, assetName, func) end

---@param abName string
---@param assetNames string[]
---@param func function
function ResourceManager:LoadLuaPrefab(abName, assetNames, func) end

---@param arg1 string
---@param arg2 string
---@param arg3 table
---@param arg4 function
---@overload fun(self: ResourceManager, arg1: string, arg2: string[], arg3: table, arg4: function)
function ResourceManager:LoadAsset(arg1, arg2, arg3, arg4) end

---@param abName string
function ResourceManager:UnloadAssetBundle(abName) end

---@param name string
---@return Object? result
function ResourceManager:ResourceLoad(name) end

---@class RotationTween : Tween
---@field from {x: number, y: number, z: number}
---@field to {x: number, y: number, z: number}
RotationTween = {}

---@param arg1 SceneObject?
---@param arg2 number
---@param arg3_x number
---@param arg3_y number
---@param arg3_z number
---@param arg3_w number
---@return RotationTween? result
function RotationTween.Begin(arg1, arg2, arg3_x, arg3_y, arg3_z, arg3_w) end

---Sample: a box of a size and colour for the cameras to draw.
---@class SampleBox : Component
---@field size {x: number, y: number, z: number}
---@field color {r: number, g: number, b: number, a: number}
SampleBox = {}

---Sample: moves its object around a centre point.
---@class SampleOrbiter : Component
---@field center {x: number, y: number, z: number}
---@field radius number
---@field period number
SampleOrbiter = {}

---Sample: logs a watched object's pose at an interval and may end the run.
---@class SampleReporter : Component
---@field watched Transform?
---@field interval number
---@field quitAfter number
SampleReporter = {}

---Sample: turns its object about its up axis.
---@class SampleSpinner : Component
---@field degreesPerSecond number
SampleSpinner = {}

---@class ScaleTween : Tween
---@field from {x: number, y: number, z: number}
---@field to {x: number, y: number, z: number}
ScaleTween = {}

---@param arg1 SceneObject?
---@param arg2 number
---@param arg3_x number
---@param arg3_y number
---@param arg3_z number
---@return ScaleTween? result
function ScaleTween.Begin(arg1, arg2, arg3_x, arg3_y, arg3_z) end

---Copies and destruction of scene objects.
---@class Scene
Scene = {}

---@param original Object?
---@return SceneObject? result
---@overload fun(original: Object?, parent: Transform?): SceneObject?
function Scene.Instantiate(original) end

---@param object Object?
function Scene.Destroy(object) end

---@class SceneAsset : Object
SceneAsset = {}

---A node of the scene: name, tag, layer, active flag, a transform and components.
---@class SceneObject : Object
---@field tag string
---@field layer integer
---@field transform Transform? read-only
---@field activeSelf boolean read-only
---@field activeInHierarchy boolean read-only
SceneObject = {}

---@param name string
---@return SceneObject? result
function SceneObject.New(name) end

---@param name string
---@return SceneObject? result
function SceneObject.Find(name) end

---@param tag string
---@return SceneObject? result
function SceneObject.FindWithTag(tag) end

---@param active boolean
function SceneObject:SetActive(active) end

---@param tag string
---@return boolean result
function SceneObject:CompareTag(tag) end

---@param type table
---@return Component? result
function SceneObject:AddComponent(type) end

---@param type table
---@return Component? result
function SceneObject:GetComponent(type) end

---@param type table
---@return Component? result
---@overload fun(self: SceneObject, type: table, includeInactive: boolean): Component?
function SceneObject:GetComponentInChildren(type) end

---@class Screen
---@field width integer read-only (static)
---@field height integer read-only (static)
---@field sleepTimeout integer (static)
Screen = {}

Screen.NEVER_SLEEP = -1

Screen.SYSTEM_SETTING = -2

---@param arg1 integer
---@param arg2 integer
function Screen.SetResolution(arg1, arg2) end

---@class Selectable : UiComponent
---@field interactable boolean
---@field targetGraphic Graphic?
Selectable = {}

---@return boolean result
function Selectable:IsInteractable() end

function Selectable:Select() end

---@class Shader
---@field name string read-only
Shader = {}

---@param arg1 string
---@return Shader? result
function Shader.Find(arg1) end

---@param arg1 string
---@return integer result
function Shader.PropertyId(arg1) end

---Frame-rate and device read-out.
---@class ShowFps : Component
---@field f_UpdateInterval number
---@field str string (static)
ShowFps = {}

---@class SkinnedMeshRenderer : Renderer
---@field sharedMesh Mesh?
---@field bones Transform?[]
SkinnedMeshRenderer = {}

---@class Slider : Selectable
---@field value number
---@field minValue number
---@field maxValue number
---@field wholeNumbers boolean
---@field normalizedValue number
---@field fillRect RectTransform?
Slider = {}

---@param arg1 number
function Slider:SetValueWithoutNotify(arg1) end

---A sound asset (.wav, .flac, .ogg, .opus in a bundle); play it with the SoundManager.
---@class SoundClip : Object
---@field length number read-only
---@field channels integer read-only
---@field frequency integer read-only
SoundClip = {}

---Plays sounds: one-shots, loops, positional voices, music with cross-fades, volume groups.
---@class SoundManager : Manager
---@field music integer read-only
---@field paused boolean read-only
---@field maxVoices integer
---@field WHEN_GONE SoundManager.WHEN_GONE
SoundManager = {}

---@enum SoundManager.WHEN_GONE
SoundManager.WHEN_GONE = {
    STOP = 0,
    FINISH = 1,
}

---@param name string
---@param volume number
---@param pitch number
---@return integer result
---@overload fun(self: SoundManager, clip: SoundClip?, volume: number, pitch: number): integer
function SoundManager:Play(name, volume, pitch) end

---@param name string
---@param volume number
---@param priority integer
---@return integer result
function SoundManager:PlayVoice(name, volume, priority) end

---@param name string
---@param x number
---@param y number
---@param z number
---@param volume number
---@param pitch number
---@return integer result
---@overload fun(self: SoundManager, clip: SoundClip?, x: number, y: number, z: number, volume: number, pitch: number): integer
function SoundManager:PlayAt(name, x, y, z, volume, pitch) end

---@param name string
---@param object SceneObject?
---@param whenGone SoundManager.WHEN_GONE
---@param volume number
---@param pitch number
---@return integer result
---@overload fun(self: SoundManager, clip: SoundClip?, object: SceneObject?, whenGone: SoundManager.WHEN_GONE, volume: number, pitch: number): integer
function SoundManager:PlayOn(name, object, whenGone, volume, pitch) end

---@param name string
---@param volume number
---@param pitch number
---@return integer result
---@overload fun(self: SoundManager, clip: SoundClip?, volume: number, pitch: number): integer
function SoundManager:Loop(name, volume, pitch) end

---@param voice integer
function SoundManager:Stop(voice) end

function SoundManager:StopAll() end

---@param voice integer
---@param volume number
---@param seconds number
function SoundManager:Fade(voice, volume, seconds) end

---@param voice integer
---@param seconds number
function SoundManager:FadeOut(voice, seconds) end

---@param voice integer
---@return boolean result
function SoundManager:IsPlaying(voice) end

---@param voice integer
---@param loop boolean
function SoundManager:SetLoop(voice, loop) end

---@param voice integer
---@param volume number
function SoundManager:SetVolume(voice, volume) end

---@param voice integer
---@param pitch number
function SoundManager:SetPitch(voice, pitch) end

---@param voice integer
---@param priority integer
function SoundManager:SetPriority(voice, priority) end

---@param name string
---@param fadeSeconds number
---@param volume number
---@return integer result
---@overload fun(self: SoundManager, clip: SoundClip?, fadeSeconds: number, volume: number): integer
function SoundManager:PlayMusic(name, fadeSeconds, volume) end

---@param fadeSeconds number
function SoundManager:StopMusic(fadeSeconds) end

---@param group string
---@param volume number
function SoundManager:SetGroupVolume(group, volume) end

---@param group string
---@return number result
function SoundManager:GetGroupVolume(group) end

---@param group string
---@param muted boolean
function SoundManager:SetGroupMute(group, muted) end

---@param group string
---@return boolean result
function SoundManager:IsGroupMuted(group) end

---@param group string
---@param follows boolean
function SoundManager:SetFollowsTimeScale(group, follows) end

function SoundManager:Pause() end

function SoundManager:Resume() end

---@param name string
---@return SoundClip? result
function SoundManager:FindClip(name) end

---@class SpeedLine : Component
SpeedLine = {}

---@class SphereCollider : Collider
---@field radius number
SphereCollider = {}

---@class Sprite : Object
---@field texture Texture? read-only
---@field rect {x: number, y: number, width: number, height: number} read-only
---@field pivot {x: number, y: number} read-only
---@field name string read-only
Sprite = {}

---A template asset: instantiate it with Scene.Instantiate.
---@class Template : Object
Template = {}

---@class Text : ClippableGraphic
---@field text string
---@field fontSize integer
---@field alignment Text.TextAnchor
---@field wrap boolean
---@field lineSpacing number
---@field font Font?
---@field fontName string
---@field TextAnchor Text.TextAnchor
Text = {}

---@enum Text.TextAnchor
Text.TextAnchor = {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
}

---@class TextAsset : Object
---@field text string read-only
---@field bytes string read-only
---@field name string read-only
TextAsset = {}

---@class Texture : Object
---@field width integer read-only
---@field height integer read-only
Texture = {}

---@param arg1 string
---@return boolean result
function Texture:LoadImage(arg1) end

---@return string result
function Texture:EncodeToPNG() end

---@param arg1 integer
---@param arg2 integer
---@return number result_r
---@return number result_g
---@return number result_b
---@return number result_a
function Texture:GetPixel(arg1, arg2) end

---@param arg1 integer
---@param arg2 integer
---@param arg3_r number
---@param arg3_g number
---@param arg3_b number
---@param arg3_a number
function Texture:SetPixel(arg1, arg2, arg3_r, arg3_g, arg3_b, arg3_a) end

function Texture:Apply() end

---@param arg1 integer
---@param arg2 integer
function Texture:Reinitialize(arg1, arg2) end

---@class ThreadManager : Manager
ThreadManager = {}

---The frame clock. In a headless run every frame is exactly 1/fps unscaled seconds.
---@class Time
---@field delta number read-only (static)
---@field unscaledDelta number read-only (static)
---@field fixedDelta number read-only (static)
---@field time number read-only (static)
---@field unscaledTime number read-only (static)
---@field realtimeSinceStartup number read-only (static)
---@field frame integer read-only (static)
---@field scale number (static)
Time = {}

---Calls script functions after a delay or at an interval of game time.
---@class Timer
---@field count integer read-only (static)
Timer = {}

---@param arg1 number
---@param arg2 function
---@return integer result
function Timer.Delay(arg1, arg2) end

---@param arg1 number
---@param arg2 function
---@return integer result
---@overload fun(arg1: number, arg2: function, arg3: integer): integer
function Timer.Repeat(arg1, arg2) end

---@param arg1 integer
---@return boolean result
function Timer.Cancel(arg1) end

---@class TimerInfo
---@field tick integer
---@field stop boolean
---@field delete boolean
---@field target Object?
---@field className string
TimerInfo = {}

---@class Toggle : Selectable
---@field toggleTransition Toggle.ToggleTransition
---@field isOn boolean
---@field graphic Graphic?
---@field group ToggleGroup?
---@field ToggleTransition Toggle.ToggleTransition
Toggle = {}

---@enum Toggle.ToggleTransition
Toggle.ToggleTransition = {
    None = 0,
    Fade = 1,
}

---@param arg1 boolean
function Toggle:SetIsOnWithoutNotify(arg1) end

---@class ToggleGroup : UiComponent
---@field allowSwitchOff boolean
ToggleGroup = {}

---@return boolean result
function ToggleGroup:AnyTogglesOn() end

function ToggleGroup:SetAllTogglesOff() end

---file, folder, text, time and platform helpers
---@class Tools
---@field isApplePlatform boolean read-only (static)
---@field isAndroidPlatform boolean read-only (static)
---@field isEditorPlatform boolean read-only (static)
Tools = {}

---@param path string
---@return string[] result
---@overload fun(path: string, includer: function): string[]
---@overload fun(path: string, includer: function, deep: boolean): string[]
function Tools.FindAllFile(path) end

---@param path string
---@return boolean result
function Tools.ExistsFile(path) end

---@param path string
function Tools.DeleteFile(path) end

---@param source string
---@param destination string
---@param overwrite boolean
function Tools.CopyFile(source, destination, overwrite) end

---@param path string
---@return string result
function Tools.GetFileName(path) end

---@param path string
---@return string result
function Tools.GetDirectoryName(path) end

---@param path string
---@return boolean result
function Tools.ExistsDirectory(path) end

---@param path string
function Tools.DeleteDirectory(path) end

---@param path string
function Tools.CreateDirectory(path) end

---@param srcPath string
---@param destPath string
---@param clearOld boolean
function Tools.CopyDirectory(srcPath, destPath, clearOld) end

---@param path string
---@return string result
function Tools.ReadAllText(path) end

---@param path string
---@param text string
function Tools.WriteAllText(path, text) end

---@param path string
---@param bytes string
function Tools.WriteAllBytes(path, bytes) end

---@param fileName string
---@return string result
function Tools.ReadContentFileText(fileName) end

---@param releaseFileName string
---@param publishFileName string
---@param relativeFileName string
---@return string result
function Tools.ReadByteFromFileImm(releaseFileName, publishFileName, relativeFileName) end

---@param releaseFileName string
---@param publishFileName string
---@param relativeFileName string
---@return string result
function Tools.ReadAllTextBySearch(releaseFileName, publishFileName, relativeFileName) end

---@param source string
---@param destination string
function Tools.Compress(source, destination) end

---@param archive string
---@param destination string
---@return boolean result
function Tools.Decompress(archive, destination) end

---@param message string
---@return string result
function Tools.Encode(message) end

---@param message string
---@return string result
function Tools.Decode(message) end

---@return integer result
function Tools.getNowTicks() end

---@return string result
function Tools.getUID() end

---@param obj Object?
---@return string result
function Tools.getStringFromAsset(obj) end

---@param cmd string
---@param msg string
function Tools.SendMessageCommand(cmd, msg) end

---@param arg1 Transform?
---@param arg2 Shader?
function Tools.setShaderInChildren(arg1, arg2) end

---@param arg1 Material?
---@param arg2 Shader?
function Tools.resetMat(arg1, arg2) end

---@param arg1 SceneObject?
---@param arg2 Material?
function Tools.setSkinnedMeshRendererMatieralInChildren(arg1, arg2) end

---@param arg1 Transform?
---@param arg2 integer
function Tools.setLayerInChildren(arg1, arg2) end

---@param arg1 AnimationStateMachine?
---@param arg2 string
---@return number result
function Tools.GetAnimClipLenght(arg1, arg2) end

---@param arg1 SceneObject?
---@param arg2 number
---@param arg3 number
---@param arg4 number
function Tools.SetLocalPosition(arg1, arg2, arg3, arg4) end

---@param arg1 SceneObject?
---@param arg2 number
---@param arg3 number
---@param arg4 number
function Tools.SetPosition(arg1, arg2, arg3, arg4) end

---@param arg1 SceneObject?
---@param arg2 number
---@param arg3 number
---@param arg4 number
function Tools.SetLocalScale(arg1, arg2, arg3, arg4) end

---@param arg1 SceneObject?
---@return number out1
---@return number out2
---@return number out3
function Tools.GetLocalPosition(arg1) end

---@param arg1 SceneObject?
---@return number out1
---@return number out2
---@return number out3
function Tools.GetPosition(arg1) end

---@param arg1 Transform?
---@param arg2 integer
---@param arg3 number
---@param arg4 number
---@param arg5 number
---@param arg6 number
function Tools.ChangeMaterialColor(arg1, arg2, arg3, arg4, arg5, arg6) end

---@param arg1 Transform?
---@param arg2 integer
---@return number out1
---@return number out2
---@return number out3
---@return number out4
function Tools.GetMaterialColor(arg1, arg2) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@param arg2_x number
---@param arg2_y number
---@param arg2_z number
function Tools.DrawLine(arg1_x, arg1_y, arg1_z, arg2_x, arg2_y, arg2_z) end

---@param arg1_x number
---@param arg1_y number
---@param arg1_z number
---@param arg2_x number
---@param arg2_y number
---@param arg2_z number
function Tools.DrawRay(arg1_x, arg1_y, arg1_z, arg2_x, arg2_y, arg2_z) end

---Position, rotation and scale of a scene object relative to its parent.
---@class Transform : Component
---@field parent Transform? read-only
---@field childCount integer read-only
---@field sceneObject SceneObject? read-only
Transform = {}

---@param parent Transform?
---@overload fun(self: Transform, parent: Transform?, worldPositionStays: boolean)
function Transform:SetParent(parent) end

---@param path string
---@return Transform? result
function Transform:Find(path) end

---@param index integer
---@return Transform? result
function Transform:GetChild(index) end

---@return number result_x
---@return number result_y
---@return number result_z
function Transform:GetPosition() end

---@param position_x number
---@param position_y number
---@param position_z number
function Transform:SetPosition(position_x, position_y, position_z) end

---@return number result_x
---@return number result_y
---@return number result_z
function Transform:GetLocalPosition() end

---@param position_x number
---@param position_y number
---@param position_z number
function Transform:SetLocalPosition(position_x, position_y, position_z) end

---@return number result_x
---@return number result_y
---@return number result_z
function Transform:GetEulerAngles() end

---@param degrees_x number
---@param degrees_y number
---@param degrees_z number
function Transform:SetEulerAngles(degrees_x, degrees_y, degrees_z) end

---@return number result_x
---@return number result_y
---@return number result_z
function Transform:GetLocalEulerAngles() end

---@param degrees_x number
---@param degrees_y number
---@param degrees_z number
function Transform:SetLocalEulerAngles(degrees_x, degrees_y, degrees_z) end

---@return number result_x
---@return number result_y
---@return number result_z
function Transform:GetLocalScale() end

---@param scale_x number
---@param scale_y number
---@param scale_z number
function Transform:SetLocalScale(scale_x, scale_y, scale_z) end

---@return number result_x
---@return number result_y
---@return number result_z
function Transform:GetForward() end

---@return integer result
function Transform:GetSiblingIndex() end

---@param index integer
function Transform:SetSiblingIndex(index) end

---@class Tween : Component
---@field method Tween.Method
---@field style Tween.Style
---@field animationCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
---@field ignoreTimeScale boolean
---@field delay number
---@field duration number
---@field tweenGroup integer
---@field tweenFactor number
---@field Method Tween.Method
---@field Style Tween.Style
Tween = {}

---@enum Tween.Method
Tween.Method = {
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    BounceIn = 4,
    BounceOut = 5,
}

---@enum Tween.Style
Tween.Style = {
    Once = 0,
    Loop = 1,
    PingPong = 2,
}

function Tween:ResetToBeginning() end

function Tween:PlayForward() end

function Tween:PlayReverse() end

---@param arg1 boolean
function Tween:Play(arg1) end

function Tween:Stop() end

function Tween:Toggle() end

---@class UIBaseEvent
---@field used boolean read-only
---@field selectedObject SceneObject? read-only
UIBaseEvent = {}

function UIBaseEvent:Use() end

---@class UIEventListener : UiEventReceiver
---@field onClick function
---@field onDown function
---@field onUp function
---@field onEnter function
---@field onExit function
---@field onSelect function
---@field onCancel function
---@field onScroll function
---@field onBeginDrag function
---@field onDrag function
---@field onEndDrag function
UIEventListener = {}

---@param arg1 SceneObject?
---@return UIEventListener? result
function UIEventListener.Get(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnPointerClick(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnPointerDown(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnPointerUp(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnPointerEnter(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnPointerExit(arg1) end

---@param arg1 UIBaseEvent?
function UIEventListener:OnSelect(arg1) end

---@param arg1 UIBaseEvent?
function UIEventListener:OnCancel(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnScroll(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnBeginDrag(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnDrag(arg1) end

---@param arg1 UIPointerEvent?
function UIEventListener:OnEndDrag(arg1) end

---@class UIPointerEvent : UIBaseEvent
---@field button integer read-only
---@field position {x: number, y: number} read-only
---@field delta {x: number, y: number} read-only
---@field pressPosition {x: number, y: number} read-only
---@field scrollDelta {x: number, y: number} read-only
---@field clickCount integer read-only
---@field clickTime number read-only
---@field dragging boolean read-only
---@field pointerPress SceneObject? read-only
---@field pointerEnter SceneObject? read-only
---@field pointerDrag SceneObject? read-only
---@field pointerCurrentHit SceneObject? read-only
UIPointerEvent = {}

---@class UISpriteConfig : Component
---@field m_spriteList Sprite?[]
UISpriteConfig = {}

---@param arg1 string
---@return Sprite? result
function UISpriteConfig:GetSprite(arg1) end

---@param arg1 Sprite?
function UISpriteConfig:AddSprite(arg1) end

---@return integer result
function UISpriteConfig:Count() end

---@class UI_Control_ScrollFlow : Component
---@field Rect RectTransform?
---@field Items UI_Control_ScrollFlow_Item?[]
---@field Width number
---@field MaxScale number
---@field VMin number
---@field VMax number
---@field PositionCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
---@field ScaleCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
---@field ApaCurve {keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: integer, postWrapMode: integer}
---@field ItemsOld Transform?[]
---@field _anim boolean
---@field _anim_speed number
---@field Current UI_Control_ScrollFlow_Item?
---@field luaFunc function
---@field moveItem UI_Control_ScrollFlow_Item?
UI_Control_ScrollFlow = {}

function UI_Control_ScrollFlow:Refresh() end

function UI_Control_ScrollFlow:Clear() end

---@param arg1 number
function UI_Control_ScrollFlow:Check(arg1) end

---@param arg1 number
---@return number result
function UI_Control_ScrollFlow:GetPosition(arg1) end

---@param arg1 number
---@return number result
function UI_Control_ScrollFlow:GetScale(arg1) end

---@param arg1 number
---@return number result
function UI_Control_ScrollFlow:GetApa(arg1) end

---@param arg1 UI_Control_ScrollFlow_Item?
function UI_Control_ScrollFlow:ToLaster(arg1) end

---@param arg1 number
function UI_Control_ScrollFlow:AnimToEnd(arg1) end

function UI_Control_ScrollFlow:ToNext() end

function UI_Control_ScrollFlow:ToBefore() end

---@param arg1 UI_Control_ScrollFlow_Item?
function UI_Control_ScrollFlow:MoveOverEvent(arg1) end

function UI_Control_ScrollFlow:MoveIngEvent() end

---@return number result
function UI_Control_ScrollFlow:getCurValue() end

---@return SceneObject? result
function UI_Control_ScrollFlow:getMoveItem() end

---@param arg1 UIPointerEvent?
function UI_Control_ScrollFlow:OnBeginDrag(arg1) end

---@param arg1 UIPointerEvent?
function UI_Control_ScrollFlow:OnDrag(arg1) end

---@param arg1 UIPointerEvent?
function UI_Control_ScrollFlow:OnEndDrag(arg1) end

---@class UI_Control_ScrollFlow_Item : Component
---@field rect RectTransform?
---@field img Image?
---@field imgList Image?[]
---@field txtList Text?[]
---@field v number
---@field itemIndex integer
UI_Control_ScrollFlow_Item = {}

---@param arg1 UI_Control_ScrollFlow?
function UI_Control_ScrollFlow_Item:Init(arg1) end

---@param arg1 number
function UI_Control_ScrollFlow_Item:Drag(arg1) end

function UI_Control_ScrollFlow_Item:Refresh() end

---@param arg1 integer
function UI_Control_ScrollFlow_Item:setIndex(arg1) end

---@return integer result
function UI_Control_ScrollFlow_Item:getIndex() end

---device identity and its MD5 forms
---@class UUID
---@field uuid string read-only (static)
---@field uuidMd5 string read-only (static)
---@field uid string read-only (static)
---@field uidMd5 string read-only (static)
UUID = {}

---@return string result
function UUID.getMacAddress() end

---@class UVAnim : Component
UVAnim = {}

---@class UiComponent : Component
UiComponent = {}

---@return boolean result
function UiComponent:IsActive() end

---@class UiEventReceiver : UiComponent
UiEventReceiver = {}

---@class Util
---@field NetAvailable boolean read-only (static)
---@field IsWifi boolean read-only (static)
---@field DataPath string read-only (static)
Util = {}

---@param module string
---@param func string
---@param ... any
---@return any result
function Util.CallMethod(module, func, ...) end

---@return boolean result
function Util.CheckEnvironment() end

---@param go SceneObject?
---@param luaTable table
---@return LuaBehaviour? result
function Util.AddLuaScript(go, luaTable) end

---@param ... any
---@return integer result
function Util.Int(...) end

---@param ... any
---@return integer result
function Util.Long(...) end

---@param ... any
---@return number result
function Util.Float(...) end

---@param min integer
---@param max integer
---@return integer result
---@overload fun(min: number, max: number): number
function Util.Random(min, max) end

---@return integer result
function Util.GetTime() end

---@param uid string
---@return string result
function Util.Uid(uid) end

---@param go Object?
---@param subnode string
---@return SceneObject? result
function Util.Child(go, subnode) end

---@param go Object?
---@param subnode string
---@return SceneObject? result
function Util.Peer(go, subnode) end

---@param go Object?
---@param subnode string
---@param type table
---@return Component? result
function Util.Get(go, subnode, type) end

---@param go Object?
---@param type table
---@return Component? result
function Util.Add(go, type) end

---@param go Object?
function Util.ClearChild(go) end

---@param source string
---@return string result
function Util.md5(source) end

---@param file string
---@return string result
function Util.md5file(file) end

---@param bytes string
---@return string result
function Util.md5Byte(bytes) end

---@param pathRoot string
---@param relativeFileName string
---@return any result
function Util.ReadZipBytes(pathRoot, relativeFileName) end

---@param path string
---@return string result
function Util.GetFileText(path) end

---@param str string
function Util.Log(str) end

---@param str string
function Util.LogWarning(str) end

---@param str string
function Util.LogError(str) end

function Util.ClearMemory() end

---@return integer result
function Util.CheckRuntimeFile() end

---@param arg1 boolean
---@return string result
function Util.AppContentPath(arg1) end

---@return string result
function Util.GetRelativePath() end

---@class View : Base
View = {}

---@class WalkableMesh : Component
---@field walkable boolean
WalkableMesh = {}

---@class WebPanel : Component
WebPanel = {}

---@param arg1 string
function WebPanel:OpenWeb(arg1) end

function WebPanel:CloseWeb() end

---@class WebView : Component
---@field url string
WebView = {}

function WebView:Load() end

function WebView:Show() end

function WebView:Hide() end

---@return boolean result
function WebView:IsShown() end

---@param arg1 boolean
function WebView:HideToolbar(arg1) end

---@return string result
function WebView:Title() end

---the older archive helper with in-memory forms
---@class ZIP
---@field DirectorySeparatorChar string read-only (static)
ZIP = {}

---@param arg1 string
---@return string result
function ZIP.checkFileSeparatorChar(arg1) end

---@param arg1 string
---@return string result
function ZIP.checkDirectorSeparatorChar(arg1) end

---@param arg1 string
---@param arg2 string
---@param arg3 integer
function ZIP.compress(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 string
---@return boolean result
---@overload fun(arg1: string): string
function ZIP.decompress(arg1, arg2) end

---packs folders into ZIP archives and unpacks them
---@class ZIP2
---@field DirectorySeparatorChar string read-only (static)
ZIP2 = {}

---@param arg1 string
---@return string result
function ZIP2.checkFileSeparatorChar(arg1) end

---@param arg1 string
---@return string result
function ZIP2.checkDirectorSeparatorChar(arg1) end

---@param arg1 string
---@param arg2 string
---@param arg3 integer
function ZIP2.compress(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 string
---@return boolean result
function ZIP2.decompress(arg1, arg2) end

---@class chanying : Component
chanying = {}

function chanying:jihuo() end

---@class testrefsh : Component
testrefsh = {}

-- ---- What the host calls ----

---The entry script "Main": the host runs it and calls `Main.main()` once the content is ready.
---@class Main
Main = {}
function Main.main() end

---Called once per frame after the components' Update, when the global exists.
---@param delta number the frame's scaled time
---@param unscaledDelta number the frame's real time
function Update(delta, unscaledDelta) end

---Called once per frame after the animations, when the global exists.
function LateUpdate() end

---Called once per fixed step (0.02 s), when the global exists.
---@param fixedDelta number
function FixedUpdate(fixedDelta) end

---The table a `LuaBehaviour` is bound to (`OnInit`, `Util.AddLuaScript`): the host sets `transform`
---and `gameObject`, and calls the functions the table has. The named events receive their
---arguments as one sequence table.
---@class LuaBehaviourTable
---@field transform Transform
---@field gameObject SceneObject
---@field Awake fun(self: LuaBehaviourTable, args: any[])?
---@field Start fun(self: LuaBehaviourTable, args: any[])?
---@field OnEnable fun(self: LuaBehaviourTable, args: any[])?
---@field OnDisable fun(self: LuaBehaviourTable, args: any[])?
---@field OnDestroy fun(self: LuaBehaviourTable, args: any[])?
---@field OnClick fun(self: LuaBehaviourTable, args: any[])?
---@field Update fun(self: LuaBehaviourTable)?
---@field FixedUpdate fun(self: LuaBehaviourTable)?
---@field LateUpdate fun(self: LuaBehaviourTable)?
---@field OnTriggerEnter fun(self: LuaBehaviourTable, other: Collider)?
---@field OnTriggerExit fun(self: LuaBehaviourTable, other: Collider)?
---@field OnApplicationFocus fun(self: LuaBehaviourTable, focused: boolean)?
---@field OnOccurCollider fun(self: LuaBehaviourTable, occur: Object, source: Object)?

-- ---- Modules opened into every interpreter ----

---JSON (lua-cjson); also as "cjson.safe", whose functions answer nil and a message instead of raising.
---@class cjson
---@field null lightuserdata
cjson = {}
---@param value any
---@return string
function cjson.encode(value) end
---@param text string
---@return any
function cjson.decode(text) end

---Parsing expression grammars (LPeg).
---@class lpeg
lpeg = {}
---@param value any
---@return userdata
function lpeg.P(value) end
---@param subject string
---@return any
function lpeg.match(pattern, subject, init) end

---Protocol buffers.
---@class pb
pb = {}
---@param schema string binary FileDescriptorSet
---@return boolean
function pb.load(schema) end
---@param type string
---@param value table
---@return string
function pb.encode(type, value) end
---@param type string
---@param bytes string
---@return table
function pb.decode(type, bytes) end

---Bit operations on 32-bit numbers (LuaJIT's).
---@class bit
bit = {}
---@return integer
function bit.band(...) end
---@return integer
function bit.bor(...) end
---@return integer
function bit.bxor(...) end
---@return integer
function bit.bnot(x) end
---@return integer
function bit.lshift(x, n) end
---@return integer
function bit.rshift(x, n) end
---@return integer
function bit.arshift(x, n) end
---@return integer
function bit.tobit(x) end

---The socket core of LuaSocket, as `require("socket.core")`.
---@class socket.core
---@field _VERSION string
local socket_core = {}
---@return number
function socket_core.gettime() end
---@return userdata?, string?
function socket_core.tcp() end
---@param seconds number
function socket_core.sleep(seconds) end
