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

---@param name string
---@return integer result
function AnimationStateMachine.NameId(name) end

---@param id integer
---@param value integer
---@overload fun(self: AnimationStateMachine, name: string, value: integer)
function AnimationStateMachine:SetInteger(id, value) end

---@param id integer
---@return integer result
---@overload fun(self: AnimationStateMachine, name: string): integer
function AnimationStateMachine:GetInteger(id) end

---@param id integer
---@param value number
function AnimationStateMachine:SetFloat(id, value) end

---@param id integer
---@return number result
function AnimationStateMachine:GetFloat(id) end

---@param id integer
---@param value boolean
function AnimationStateMachine:SetBool(id, value) end

---@param id integer
---@return boolean result
function AnimationStateMachine:GetBool(id) end

---@param id integer
function AnimationStateMachine:SetTrigger(id) end

---@param id integer
function AnimationStateMachine:ResetTrigger(id) end

---@param stateNameHash integer
---@param layer integer
---@param normalizedTime number
function AnimationStateMachine:Play(stateNameHash, layer, normalizedTime) end

---The running application: its platform and a way to end it.
---@class App
---@field platform string read-only (static)
App = {}

---@overload fun(exitCode: integer)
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

---@param data string
function AppView:LoadingStart(data) end

---@param msg string
function AppView:LoadingProgress(msg) end

---@param msg string
function AppView:UpdateProgress(msg) end

function AppView:LoadingEnd() end

function AppView:PassUpdate() end

---@class AssetBundle : Object
---@field name string read-only
AssetBundle = {}

---@return string[] result
function AssetBundle:GetAllAssetNames() end

---@param name string
---@return boolean result
function AssetBundle:Contains(name) end

---@param unloadAllLoadedObjects boolean
function AssetBundle:Unload(unloadAllLoadedObjects) end

---@class AssetBundleManager : Manager
AssetBundleManager = {}

---@param assetBundleName string
function AssetBundleManager:Unload(assetBundleName) end

---@class AssetBundleManifest : Object
AssetBundleManifest = {}

---@return string[] result
function AssetBundleManifest:GetAllAssetBundles() end

---@param bundle string
---@return string[] result
function AssetBundleManifest:GetDirectDependencies(bundle) end

---@param bundle string
---@return string[] result
function AssetBundleManifest:GetAllDependencies(bundle) end

---@class Base : Component
Base = {}

---@class BoxCollider : Collider
---@field size {x: number, y: number, z: number}
BoxCollider = {}

---@class BuiltinResources
BuiltinResources = {}

---@param name string
---@return Object? result
function BuiltinResources.Load(name) end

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

---@param v integer
function ByteBuffer:WriteByte(v) end

---@param v integer
function ByteBuffer:WriteShort(v) end

---@param v integer
function ByteBuffer:WriteInt(v) end

---@param v integer
function ByteBuffer:WriteLong(v) end

---@param v number
function ByteBuffer:WriteFloat(v) end

---@param v number
function ByteBuffer:WriteDouble(v) end

---@param v string
function ByteBuffer:WriteString(v) end

---@param v string
function ByteBuffer:WriteBytes(v) end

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

---@param position_x number
---@param position_y number
---@param position_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:WorldToScreenPoint(position_x, position_y, position_z) end

---@param position_x number
---@param position_y number
---@param position_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:WorldToViewportPoint(position_x, position_y, position_z) end

---@param position_x number
---@param position_y number
---@param position_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ScreenToWorldPoint(position_x, position_y, position_z) end

---@param position_x number
---@param position_y number
---@param position_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ViewportToWorldPoint(position_x, position_y, position_z) end

---@param position_x number
---@param position_y number
---@param position_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ScreenToViewportPoint(position_x, position_y, position_z) end

---@param position_x number
---@param position_y number
---@param position_z number
---@return number result_x
---@return number result_y
---@return number result_z
function Camera:ViewportToScreenPoint(position_x, position_y, position_z) end

---@param x number
---@param y number
---@param z number
---@return number sx
---@return number sy
---@return number sz
function Camera:WorldToScreen(x, y, z) end

---@param x number
---@param y number
---@param z number
---@return number wx
---@return number wy
---@return number wz
function Camera:ScreenToWorld(x, y, z) end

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

---@param displacement_x number
---@param displacement_y number
---@param displacement_z number
---@return integer result
function CharacterController:Move(displacement_x, displacement_y, displacement_z) end

---@param velocity_x number
---@param velocity_y number
---@param velocity_z number
---@return boolean result
function CharacterController:SimpleMove(velocity_x, velocity_y, velocity_z) end

---@class ClipAnimation : Component
---@field playAutomatically boolean
---@field clip AnimationClip?
---@field clips AnimationClip?[]
---@field isPlaying boolean read-only
ClipAnimation = {}

---@param clip AnimationClip?
function ClipAnimation:AddClip(clip) end

---@return integer result
function ClipAnimation:GetClipCount() end

---@return boolean result
---@overload fun(self: ClipAnimation, name: string): boolean
function ClipAnimation:Play() end

---@overload fun(self: ClipAnimation, name: string)
function ClipAnimation:Stop() end

---@param name string
---@return boolean result
function ClipAnimation:IsPlaying(name) end

---@param name string
---@param speed number
function ClipAnimation:SetSpeed(name, speed) end

---@param name string
---@return number result
function ClipAnimation:GetSpeed(name) end

---@param speed number
function ClipAnimation:SetDefaultClipSpeed(speed) end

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
---@field walkable boolean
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

---@param pos number
---@return number result_x
---@return number result_y
---@return number result_z
---@overload fun(self: Curve, pos: number, clamp: boolean): number, number, number
function Curve:GetPosition(pos) end

---@param p number
---@param sampleDist number
---@return number result_x
---@return number result_y
---@return number result_z
function Curve:GetForwardNormal(p, sampleDist) end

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

---@param other CutsceneAction
---@return integer result
function CutsceneAction:CompareTo(other) end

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

---@param index integer
function FollowCurve:Play(index) end

---@param t number
function FollowCurve:UpdateCurve(t) end

---@class Font
---@field atlasGeneration integer read-only
Font = {}

---A scripted scene object with an animated view, attachment roots and carried effects.
---@class GAnimBehaviour : GBehaviour
GAnimBehaviour = {}

function GAnimBehaviour:Init() end

---@param child string
function GAnimBehaviour:AddRoot(child) end

---@param idx integer
---@param child string
function GAnimBehaviour:ChangeRoot(idx, child) end

---@param idx integer
---@return Transform? result
function GAnimBehaviour:GetRoot(idx) end

---@param idx integer
---@return number x
---@return number y
---@return number z
function GAnimBehaviour:GetRootPosition(idx) end

---@param idx integer
---@return number x
---@return number y
---@return number z
---@return number w
function GAnimBehaviour:GetRootRotation(idx) end

---@param idx integer
---@return number x
---@return number y
---@return number z
function GAnimBehaviour:GetRootEuler(idx) end

---@param b GBehaviour?
---@param rootIdx integer
function GAnimBehaviour:CopyRootTo(b, rootIdx) end

---@param e GEffect?
---@param rootId integer
function GAnimBehaviour:AddEffect(e, rootId) end

---@param e GEffect?
---@param rootId integer
function GAnimBehaviour:AddAutoEffect(e, rootId) end

---@param e GEffect?
function GAnimBehaviour:ClearEffect(e) end

function GAnimBehaviour:ClearAutoEffect() end

---@param x number
---@param y number
---@param z number
function GAnimBehaviour:SetAnimPosition(x, y, z) end

---@param idx integer
function GAnimBehaviour:ChangeMaterial(idx) end

---@param mat Material?
function GAnimBehaviour:AddMaterial(mat) end

---@param nameId integer
---@param r number
---@param g number
---@param b number
---@param a number
function GAnimBehaviour:ChangeMaterialColor(nameId, r, g, b, a) end

function GAnimBehaviour:ResetMaterial() end

---@param nameId integer
---@param value integer
function GAnimBehaviour:SetAnimInteger(nameId, value) end

---@param nameId integer
---@return integer result
function GAnimBehaviour:GetAnimInteger(nameId) end

---@param obj Object?
function GAnimBehaviour:SetAnimatorController(obj) end

---@param s number
function GAnimBehaviour:SetAnimSpeed(s) end

---@return number result
function GAnimBehaviour:GetAnimSpeed() end

function GAnimBehaviour:PlayAnimFromBegin() end

---@param callback fun(i: integer)
function GAnimBehaviour:SetFrameEventCallback(callback) end

function GAnimBehaviour:ShowPointer() end

---Base of the scene objects the scripts drive: callbacks, Dispose, transform operations.
---@class GBehaviour : Component
---@field onAwake fun()
---@field onDestroy fun()
---@field onUpdate fun()
---@field IsDisposed boolean read-only
GBehaviour = {}

function GBehaviour:Dispose() end

function GBehaviour:Show() end

function GBehaviour:Hide() end

---@param p Transform?
function GBehaviour:SetParent(p) end

---@param child string
---@return Transform? result
function GBehaviour:FindChild(child) end

---@param objName string
---@param t table
---@return Component? result
function GBehaviour:GetChildComponent(objName, t) end

---@param x number
---@param y number
---@param z number
function GBehaviour:LookAt(x, y, z) end

---@param x number
---@param z number
function GBehaviour:LookDir(x, z) end

---@param x number
---@param y number
---@param z number
function GBehaviour:SetPosition(x, y, z) end

---@return number x
---@return number y
---@return number z
function GBehaviour:GetPosition() end

---@param x number
---@param y number
---@param z number
---@param w number
function GBehaviour:SetRotation(x, y, z, w) end

---@return number x
---@return number y
---@return number z
---@return number w
function GBehaviour:GetRotation() end

---@param x number
---@param y number
---@param z number
function GBehaviour:SetEuler(x, y, z) end

---@return number x
---@return number y
---@return number z
function GBehaviour:GetEuler() end

---@param x number
---@param y number
---@param z number
function GBehaviour:SetLocalScale(x, y, z) end

---@param dirX number
---@param dirZ number
---@param turningSpeed number
function GBehaviour:RotateTowards2D(dirX, dirZ, turningSpeed) end

---@param dirX number
---@param dirY number
---@param dirZ number
---@param turningSpeed number
function GBehaviour:RotateTowards(dirX, dirY, dirZ, turningSpeed) end

---@param gb GBehaviour?
function GBehaviour:CopyTransformTo(gb) end

---@param x number
---@param y number
---@param z number
function GBehaviour:Translate(x, y, z) end

---@param x number
---@param y number
---@param z number
---@return number tx
---@return number ty
---@return number tz
function GBehaviour:TransformPoint(x, y, z) end

---@param x number
---@param y number
---@param z number
---@return number tx
---@return number ty
---@return number tz
function GBehaviour:InverseTransformPoint(x, y, z) end

---@param x number
---@param y number
---@param z number
function GBehaviour:SetForward(x, y, z) end

---@return number x
---@return number y
---@return number z
function GBehaviour:GetForward() end

---@return number x
---@return number y
---@return number z
function GBehaviour:GetRight() end

---@param layer integer
function GBehaviour:SetLayer(layer) end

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
---@field onLateUpdate fun()
---@field lockPos boolean
---@field battleCamera Camera? read-only (static)
GCamera = {}

---@param x number
---@param y number
---@param z number
function GCamera:SetFocus(x, y, z) end

---@param x number
---@param y number
---@param z number
function GCamera:SetNear(x, y, z) end

---@param x number
---@param y number
---@param z number
function GCamera:SetFar(x, y, z) end

function GCamera:GotoDestination() end

function GCamera:Step() end

---@param value number
function GCamera:SetT(value) end

---@param height number
---@param dis number
---@param t number
---@param offsetX number
---@param offsetY number
---@param offsetZ number
function GCamera:Reset(height, dis, t, offsetX, offsetY, offsetZ) end

---@param angle integer
function GCamera:ResetFar(angle) end

---@param name string
---@param target Component?
function GCamera:StartAnimation(name, target) end

function GCamera:StopAnimation() end

function GCamera:StopAnimationAndAlign() end

---@param wx number
---@param wy number
---@param wz number
function GCamera:StartBlur(wx, wy, wz) end

---@param wx number
---@param wy number
---@param wz number
function GCamera:StartWave(wx, wy, wz) end

---@param wx number
---@param wy number
---@param wz number
function GCamera:StartVortext(wx, wy, wz) end

---@param cx number
---@param cy number
---@param duration number
function GCamera:StartBlurByCenter(cx, cy, duration) end

---@param cx number
---@param cy number
function GCamera:StartWaveByCenter(cx, cy) end

---@param cx number
---@param cy number
function GCamera:StartVortexByCenter(cx, cy) end

function GCamera:StopCameraEffect() end

---@param force number
---@param friction number
function GCamera:Shake(force, friction) end

function GCamera:Float() end

---@param layers integer
function GCamera:SetCullingMask(layers) end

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

---@param index integer
---@param count integer
function GDamageTextPanel:Init(index, count) end

---@param index integer
---@param worldX number
---@param worldY number
---@param worldZ number
---@param damage integer
---@param xMove number
function GDamageTextPanel:Play(index, worldX, worldY, worldZ, damage, xMove) end

---@param count integer
---@param imageIdx integer
function GDamageTextPanel:Combo(count, imageIdx) end

---A particle effect played, paused and finished as one thing, with a life time.
---@class GEffect : GBehaviour
---@field ctrlMaxPsCount boolean
---@field includeAnim boolean
---@field onFinish fun()
---@field updateRotate boolean
---@field autoClear boolean
GEffect = {}

---@param time number
function GEffect:SetLifeTime(time) end

function GEffect:Play() end

function GEffect:Stop() end

function GEffect:Pause() end

function GEffect:Resume() end

function GEffect:Finish() end

---@return boolean result
function GEffect:IsFinish() end

---@param speed number
function GEffect:SetSimulateSpeed(speed) end

---@param p number
function GEffect:SetPercent(p) end

---@param order integer
function GEffect:SetSortingOrder(order) end

---@class GFrameEvent : Component
GFrameEvent = {}

---@param i integer
function GFrameEvent:OnFrameEvent(i) end

---@class GHpBar : GBehaviour
---@field bar MeshRenderer?
GHpBar = {}

---@param cur number
---@param max number
function GHpBar:SetHp(cur, max) end

---@param x number
---@param y number
---@param z number
function GHpBar:SetWorldPos(x, y, z) end

---@class GItem : GBehaviour
---@field maxSpeed number
GItem = {}

---@param onFinish fun()
function GItem:Init(onFinish) end

---@param role GRole?
function GItem:StartFly(role) end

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

---@param x number
---@param z number
---@return number result
function GMoveAround:GotoDest(x, z) end

---@class GRole : GAnimBehaviour
---@field sqrDisPickNextWayPoint number
---@field onPathComplete fun()
GRole = {}

---@param viewObj SceneObject?
---@param sclae number
---@param bSeeker boolean
function GRole:InitRole(viewObj, sclae, bSeeker) end

---@param raduis number
---@param height number
function GRole:InitCharCtrl(raduis, height) end

---@param x number
---@param y number
---@param z number
function GRole:SearchPath(x, y, z) end

---@param speed number
---@return number x
---@return number y
---@return number z
function GRole:MovePath(speed) end

---@return boolean result
function GRole:IsCloseTo() end

---@param x number
---@param y number
---@param z number
function GRole:CharMove(x, y, z) end

---@param x number
---@param z number
function GRole:CharSimpleMove(x, z) end

---@param enable boolean
function GRole:SetCharCtrlEnabled(enable) end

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

---@param x number
---@param y number
---@param z number
function GStayBeside:SetHeroPos(x, y, z) end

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

---@param centerX number
---@param centerY number
function GTweenBlur:SetCenter(centerX, centerY) end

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

---@param p number
function GTweenParticle:SetPercent(p) end

---@class GTweenVortex : Tween
---@field _Material Material?
---@field amplitude number
---@field waveWidth number
---@field from number
---@field to number
---@field value number
GTweenVortex = {}

---@param centerX number
---@param centerY number
function GTweenVortex:SetCenter(centerX, centerY) end

---@param w number
---@param a number
function GTweenVortex:SetWave(w, a) end

---@class GTweenWave : Tween
---@field _Material Material?
---@field amplitude number
---@field waveWidth number
---@field from number
---@field to number
---@field value number
GTweenWave = {}

---@param centerX number
---@param centerY number
function GTweenWave:SetCenter(centerX, centerY) end

---@param w number
---@param a number
function GTweenWave:SetWave(w, a) end

---@class GWeapon : GBehaviour
GWeapon = {}

---@param mat Material?
function GWeapon:AddMaterial(mat) end

---@param idx integer
function GWeapon:ChangeMaterial(idx) end

---@param nameId integer
---@param r number
---@param g number
---@param b number
---@param a number
function GWeapon:ChangeMaterialColor(nameId, r, g, b, a) end

---@param nameId integer
---@return number r
---@return number g
---@return number b
---@return number a
function GWeapon:GetMaterialColor(nameId) end

function GWeapon:ResetMaterial() end

---@param nameId integer
---@param value integer
function GWeapon:SetAnimInteger(nameId, value) end

---@param nameId integer
---@return integer result
function GWeapon:GetAnimInteger(nameId) end

---@param s number
function GWeapon:SetAnimSpeed(s) end

---@param layer integer
function GWeapon:SetRenderLayer(layer) end

---@param callback fun(i: integer)
function GWeapon:SetFrameEventCallback(callback) end

---@param root Transform?
function GWeapon:AddParentRoot(root) end

---@param index integer
function GWeapon:ChangeToRoot(index) end

---@param stop boolean
function GWeapon:PlayMaterialTween(stop) end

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

---@param role GRole?
function GWingman:Follow(role) end

---@return number pos_x
---@return number pos_y
---@return number pos_z
function GWingman:GetHeroPos() end

---@param forwar boolean
function GWingman:PlayMaterialTween(forwar) end

function GWingman:Dispose() end

---@class GameManager : Manager
---@field downloadFiles string[] read-only
GameManager = {}

---@param file string
---@return boolean result
function GameManager:IsDownOK(file) end

---@param file string
function GameManager:OnUpdateFailed(file) end

---@class Graphic : UiComponent
---@field color {r: number, g: number, b: number, a: number}
---@field raycastTarget boolean
---@field alpha number
Graphic = {}

---@param alpha number
---@param duration number
---@param ignoreTimeScale boolean
function Graphic:CrossFadeAlpha(alpha, duration, ignoreTimeScale) end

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

---@param name string
---@return number result
function Input.GetAxis(name) end

---@param name string
---@return number result
function Input.GetAxisRaw(name) end

---@param key string
---@return boolean result
function Input.GetKey(key) end

---@param key string
---@return boolean result
function Input.GetKeyDown(key) end

---@param key string
---@return boolean result
function Input.GetKeyUp(key) end

---@param button integer
---@return boolean result
function Input.GetMouseButton(button) end

---@param button integer
---@return boolean result
function Input.GetMouseButtonDown(button) end

---@param button integer
---@return boolean result
function Input.GetMouseButtonUp(button) end

---@return number x
---@return number y
function Input.GetMousePosition() end

---@return number x
---@return number y
function Input.GetScrollDelta() end

---@param name string
---@return boolean result
function Input.GetButton(name) end

---@param name string
---@return boolean result
function Input.GetButtonDown(name) end

---@param name string
---@return boolean result
function Input.GetButtonUp(name) end

---@param index integer
---@return string result
function Input.GetPadName(index) end

---@param index integer
---@return boolean result
---@return integer fingerId
---@return number x
---@return number y
---@return integer phase
function Input.GetTouch(index) end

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

---@param col_r number
---@param col_g number
---@param col_b number
---@param col_a number
function KvColorFlash:setFlashColor(col_r, col_g, col_b, col_a) end

function KvColorFlash:addFlash() end

---@class KvEmpty4Raycast : ClippableGraphic
KvEmpty4Raycast = {}

---@class KvGameAnimator : Component
KvGameAnimator = {}

---@param forward boolean
function KvGameAnimator:PlayTween(forward) end

---@class KvGameCamera : Component
KvGameCamera = {}

---@class KvGuideHelper : Component
---@field guideRoot Transform?
---@field Instance KvGuideHelper? (static)
---@field uiCamera Camera? (static)
KvGuideHelper = {}

---@param uiName string
---@return boolean result
function KvGuideHelper:uiExists(uiName) end

---@param uiName string
---@return Transform? result
function KvGuideHelper:findUi(uiName) end

---@param uiName string
---@param trans Component?
---@param camera Camera?
---@return number result_x
---@return number result_y
---@overload fun(self: KvGuideHelper, uiName: string, trans: Component?): number, number
function KvGuideHelper:getUiPosition(uiName, trans, camera) end

---@param uiName string
function KvGuideHelper:tryClick(uiName) end

---@class KvItemCloner : Component
KvItemCloner = {}

function KvItemCloner:refresh() end

---@class KvNativeBridge : Component
KvNativeBridge = {}

KvNativeBridge.NAME = "NativeBridge"

---@param onResult fun(result: string)
function KvNativeBridge.Init(onResult) end

---@param param string
function KvNativeBridge.SendToSdk(param) end

---@param data string
function KvNativeBridge:OnResult(data) end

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
---@field onCenter fun(index: integer)
---@field createCallback fun(item: SceneObject, index: integer)
---@field changeCallback fun(item: SceneObject, index: integer)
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

---@overload fun(self: KvScrollRect, topIdx: integer)
function KvScrollRect:RefreshList() end

---@return integer result
function KvScrollRect:Next() end

---@return integer result
function KvScrollRect:Previous() end

---@param ignored_x number
---@param ignored_y number
function KvScrollRect:handleScrollRectValueChange(ignored_x, ignored_y) end

---@param event UIPointerEvent?
function KvScrollRect:OnInitializePotentialDrag(event) end

---@param event UIPointerEvent?
function KvScrollRect:OnBeginDrag(event) end

---@param event UIPointerEvent?
function KvScrollRect:OnDrag(event) end

---@param event UIPointerEvent?
function KvScrollRect:OnEndDrag(event) end

---@param event UIPointerEvent?
function KvScrollRect:OnScroll(event) end

---@class KvShadow : Component
KvShadow = {}

KvShadow.MAX_Y = 3

---@param go SceneObject?
---@param scl number
function KvShadow:SetShadow(go, scl) end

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

---@param f fun(isOn: boolean)
---@return integer result
function KvToggle:AddValueChangedListener(f) end

---@param id integer
---@return boolean result
function KvToggle:RemoveValueChangedListener(id) end

---@class KvToggleGroup : UiComponent
KvToggleGroup = {}

---@class KvTriggerCallback : Component
---@field onEnter fun(other: Collider)
---@field onExit fun(other: Collider)
KvTriggerCallback = {}

---@class KvTweenDirector : Component
---@field m_actor SceneObject?
KvTweenDirector = {}

KvTweenDirector.TYPE_POSITION = 0

KvTweenDirector.TYPE_ROTATION = 1

---@overload fun(self: KvTweenDirector, pos_x: number, pos_y: number, pos_z: number, rot_x: number, rot_y: number, rot_z: number)
function KvTweenDirector:Init() end

---@param pos_x number
---@param pos_y number
---@param pos_z number
---@param delay number
---@param duration number
---@param callback fun()
---@overload fun(self: KvTweenDirector, pos_x: number, pos_y: number, pos_z: number, delay: number, duration: number, callback: fun(), method: Tween.Method)
function KvTweenDirector:AddNextPosition(pos_x, pos_y, pos_z, delay, duration, callback) end

---@param rot_x number
---@param rot_y number
---@param rot_z number
---@param delay number
---@param duration number
---@param callback fun()
---@overload fun(self: KvTweenDirector, rot_x: number, rot_y: number, rot_z: number, delay: number, duration: number, callback: fun(), method: Tween.Method)
function KvTweenDirector:AddNextRotation(rot_x, rot_y, rot_z, delay, duration, callback) end

function KvTweenDirector:Play() end

function KvTweenDirector:Clear() end

---The project's layer names.
---@class Layers
Layers = {}

---@param name string
---@return integer result
function Layers.NameToLayer(name) end

---@param layer integer
---@return string result
function Layers.LayerToName(layer) end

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

---@param luatable table
---@overload fun(self: LuaBehaviour, luatable: table, text: string)
function LuaBehaviour:OnInit(luatable) end

---@param luaTable table
function LuaBehaviour:setLuaScript(luaTable) end

---@return table result
function LuaBehaviour:getLuaScript() end

---@param go SceneObject?
---@param luafunc fun(go: SceneObject)
function LuaBehaviour:AddClick(go, luafunc) end

---@param go SceneObject?
function LuaBehaviour:RemoveClick(go) end

function LuaBehaviour:ClearClick() end

function LuaBehaviour:OnClick() end

---@param go SceneObject?
function LuaBehaviour:OnClickEvent(go) end

---@param occur Object?
---@param source Object?
function LuaBehaviour:OnOccurCollider(occur, source) end

---@param func fun(...): ...
---@param ... any
---@return any result
function LuaBehaviour:CallLuaFunction(func, ...) end

---@class LuaManager : Manager
LuaManager = {}

function LuaManager:InitStart() end

---@param name string
---@return boolean result
function LuaManager:DoFile(name) end

---@param path string
---@param ... any
---@return any result
function LuaManager:CallFunction(path, ...) end

function LuaManager:LuaGC() end

---MD5 digests as 32 lower-case hex digits
---@class MD5Encrypt
MD5Encrypt = {}

---@param val string
---@return string result
function MD5Encrypt.encrypt(val) end

---@param val string
---@return string result
function MD5Encrypt.encrypt16(val) end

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
---@overload fun(shaderName: string): Material?
function Material.New() end

---@param id integer
---@return boolean result
---@overload fun(self: Material, name: string): boolean
function Material:HasProperty(id) end

---@param id integer
---@param value number
---@overload fun(self: Material, name: string, value: number)
function Material:SetFloat(id, value) end

---@param id integer
---@return number result
---@overload fun(self: Material, name: string): number
function Material:GetFloat(id) end

---@param id integer
---@param value integer
---@overload fun(self: Material, name: string, value: integer)
function Material:SetInt(id, value) end

---@param id integer
---@return integer result
---@overload fun(self: Material, name: string): integer
function Material:GetInt(id) end

---@param id integer
---@param value_r number
---@param value_g number
---@param value_b number
---@param value_a number
---@overload fun(self: Material, name: string, value_r: number, value_g: number, value_b: number, value_a: number)
function Material:SetColor(id, value_r, value_g, value_b, value_a) end

---@param id integer
---@return number result_r
---@return number result_g
---@return number result_b
---@return number result_a
---@overload fun(self: Material, name: string): number, number, number, number
function Material:GetColor(id) end

---@param id integer
---@param value_x number
---@param value_y number
---@param value_z number
---@param value_w number
---@overload fun(self: Material, name: string, value_x: number, value_y: number, value_z: number, value_w: number)
function Material:SetVector(id, value_x, value_y, value_z, value_w) end

---@param id integer
---@return number result_x
---@return number result_y
---@return number result_z
---@return number result_w
---@overload fun(self: Material, name: string): number, number, number, number
function Material:GetVector(id) end

---@param id integer
---@param texture Texture?
---@overload fun(self: Material, name: string, texture: Texture?)
function Material:SetTexture(id, texture) end

---@param id integer
---@return Texture? result
---@overload fun(self: Material, name: string): Texture?
function Material:GetTexture(id) end

---@param id integer
---@param offset_x number
---@param offset_y number
---@overload fun(self: Material, name: string, offset_x: number, offset_y: number)
function Material:SetTextureOffset(id, offset_x, offset_y) end

---@param id integer
---@return number result_x
---@return number result_y
function Material:GetTextureOffset(id) end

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

---@param size_x number
---@param size_y number
---@param size_z number
---@return Mesh? result
function Mesh.CreateBox(size_x, size_y, size_z) end

---@param size_x number
---@param size_y number
---@return Mesh? result
function Mesh.CreateQuad(size_x, size_y) end

---@param size_x number
---@param size_y number
---@return Mesh? result
function Mesh.CreatePlane(size_x, size_y) end

---@param radius number
---@return Mesh? result
---@overload fun(radius: number, segments: integer): Mesh?
function Mesh.CreateSphere(radius) end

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

---@param url string
---@return Texture? result
function NativeAdvHelper.GetTextureFromLocal(url) end

---@param url string
---@param tex Texture?
function NativeAdvHelper.SaveTextureToLocal(url, tex) end

---@class NetworkManager : Manager
---@field isConnected boolean read-only
NetworkManager = {}

function NetworkManager:SendConnect() end

---@param host string
---@param port integer
function NetworkManager:Connect(host, port) end

---@param code integer
---@param buffer ByteBuffer?
---@return boolean result
function NetworkManager:SendMessage(code, buffer) end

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

---@param withChildren boolean
function ParticleSystem:Play(withChildren) end

---@param withChildren boolean
function ParticleSystem:Pause(withChildren) end

---@param withChildren boolean
---@param behavior ParticleSystem.StopBehavior
function ParticleSystem:Stop(withChildren, behavior) end

---@param withChildren boolean
function ParticleSystem:Clear(withChildren) end

---@param count integer
function ParticleSystem:Emit(count) end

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

---@param index integer
---@return integer result
function PatchInfo:getPatchIdAt(index) end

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

---@param object SceneObject?
---@param duration number
---@param position_x number
---@param position_y number
---@param position_z number
---@param worldSpace boolean
---@return PositionTween? result
function PositionTween.Begin(object, duration, position_x, position_y, position_z, worldSpace) end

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
---@param initOK fun()
function ResourceManager:Initialize(manifestName, initOK) end

---@param abName string
---@param assetName string
---@param func fun(objects: Object[])
---@overload fun(self: ResourceManager, abName: string, assetNames: string[], func: fun(objects: Object[]))
function ResourceManager:LoadPrefab(abName, assetName, func) end

---@param abName string
---@param assetNames string[]
---@param func fun(objects: Object[])
function ResourceManager:LoadLuaPrefab(abName, assetNames, func) end

---@param abName string
---@param assetName string
---@param assetType table
---@param func fun(objects: Object[])
---@overload fun(self: ResourceManager, abName: string, assetNames: string[], assetType: table, func: fun(objects: Object[]))
function ResourceManager:LoadAsset(abName, assetName, assetType, func) end

---@param abName string
function ResourceManager:UnloadAssetBundle(abName) end

---@param name string
---@return Object? result
function ResourceManager:ResourceLoad(name) end

---@class RotationTween : Tween
---@field from {x: number, y: number, z: number}
---@field to {x: number, y: number, z: number}
RotationTween = {}

---@param object SceneObject?
---@param duration number
---@param rotation_x number
---@param rotation_y number
---@param rotation_z number
---@param rotation_w number
---@return RotationTween? result
function RotationTween.Begin(object, duration, rotation_x, rotation_y, rotation_z, rotation_w) end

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

---@param object SceneObject?
---@param duration number
---@param scale_x number
---@param scale_y number
---@param scale_z number
---@return ScaleTween? result
function ScaleTween.Begin(object, duration, scale_x, scale_y, scale_z) end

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

---@param width integer
---@param height integer
function Screen.SetResolution(width, height) end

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

---@param name string
---@return Shader? result
function Shader.Find(name) end

---@param name string
---@return integer result
function Shader.PropertyId(name) end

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

---@param value number
function Slider:SetValueWithoutNotify(value) end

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

---@param bytes string
---@return boolean result
function Texture:LoadImage(bytes) end

---@return string result
function Texture:EncodeToPNG() end

---@param x integer
---@param y integer
---@return number result_r
---@return number result_g
---@return number result_b
---@return number result_a
function Texture:GetPixel(x, y) end

---@param x integer
---@param y integer
---@param c_r number
---@param c_g number
---@param c_b number
---@param c_a number
function Texture:SetPixel(x, y, c_r, c_g, c_b, c_a) end

function Texture:Apply() end

---@param width integer
---@param height integer
function Texture:Reinitialize(width, height) end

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

---@param seconds number
---@param f fun()
---@return integer result
function Timer.Delay(seconds, f) end

---@param seconds number
---@param f fun()
---@return integer result
---@overload fun(seconds: number, f: fun(), times: integer): integer
function Timer.Repeat(seconds, f) end

---@param id integer
---@return boolean result
function Timer.Cancel(id) end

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

---@param on boolean
function Toggle:SetIsOnWithoutNotify(on) end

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

---@param tr Transform?
---@param defaultShader Shader?
function Tools.setShaderInChildren(tr, defaultShader) end

---@param mat Material?
---@param defaultShader Shader?
function Tools.resetMat(mat, defaultShader) end

---@param obj SceneObject?
---@param mat Material?
function Tools.setSkinnedMeshRendererMatieralInChildren(obj, mat) end

---@param transform Transform?
---@param layer integer
function Tools.setLayerInChildren(transform, layer) end

---@param anim AnimationStateMachine?
---@param name string
---@return number result
function Tools.GetAnimClipLenght(anim, name) end

---@param go SceneObject?
---@param x number
---@param y number
---@param z number
function Tools.SetLocalPosition(go, x, y, z) end

---@param go SceneObject?
---@param x number
---@param y number
---@param z number
function Tools.SetPosition(go, x, y, z) end

---@param go SceneObject?
---@param x number
---@param y number
---@param z number
function Tools.SetLocalScale(go, x, y, z) end

---@param go SceneObject?
---@return number x
---@return number y
---@return number z
function Tools.GetLocalPosition(go) end

---@param go SceneObject?
---@return number x
---@return number y
---@return number z
function Tools.GetPosition(go) end

---@param t Transform?
---@param nameId integer
---@param r number
---@param g number
---@param b number
---@param a number
function Tools.ChangeMaterialColor(t, nameId, r, g, b, a) end

---@param t Transform?
---@param nameId integer
---@return number r
---@return number g
---@return number b
---@return number a
function Tools.GetMaterialColor(t, nameId) end

---@param p1_x number
---@param p1_y number
---@param p1_z number
---@param p2_x number
---@param p2_y number
---@param p2_z number
function Tools.DrawLine(p1_x, p1_y, p1_z, p2_x, p2_y, p2_z) end

---@param start_x number
---@param start_y number
---@param start_z number
---@param dir_x number
---@param dir_y number
---@param dir_z number
function Tools.DrawRay(start_x, start_y, start_z, dir_x, dir_y, dir_z) end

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

---@param forward boolean
function Tween:Play(forward) end

function Tween:Stop() end

function Tween:Toggle() end

---@class UIBaseEvent
---@field used boolean read-only
---@field selectedObject SceneObject? read-only
UIBaseEvent = {}

function UIBaseEvent:Use() end

---@class UIEventListener : UiEventReceiver
---@field onClick fun(go: SceneObject, ev: UIPointerEvent)
---@field onDown fun(go: SceneObject, ev: UIPointerEvent)
---@field onUp fun(go: SceneObject, ev: UIPointerEvent)
---@field onEnter fun(go: SceneObject, ev: UIPointerEvent)
---@field onExit fun(go: SceneObject, ev: UIPointerEvent)
---@field onSelect fun(go: SceneObject, ev: UIBaseEvent)
---@field onCancel fun(go: SceneObject, ev: UIBaseEvent)
---@field onScroll fun(go: SceneObject, ev: UIPointerEvent)
---@field onBeginDrag fun(go: SceneObject, ev: UIPointerEvent)
---@field onDrag fun(go: SceneObject, ev: UIPointerEvent)
---@field onEndDrag fun(go: SceneObject, ev: UIPointerEvent)
UIEventListener = {}

---@param go SceneObject?
---@return UIEventListener? result
function UIEventListener.Get(go) end

---@param e UIPointerEvent?
function UIEventListener:OnPointerClick(e) end

---@param e UIPointerEvent?
function UIEventListener:OnPointerDown(e) end

---@param e UIPointerEvent?
function UIEventListener:OnPointerUp(e) end

---@param e UIPointerEvent?
function UIEventListener:OnPointerEnter(e) end

---@param e UIPointerEvent?
function UIEventListener:OnPointerExit(e) end

---@param e UIBaseEvent?
function UIEventListener:OnSelect(e) end

---@param e UIBaseEvent?
function UIEventListener:OnCancel(e) end

---@param e UIPointerEvent?
function UIEventListener:OnScroll(e) end

---@param e UIPointerEvent?
function UIEventListener:OnBeginDrag(e) end

---@param e UIPointerEvent?
function UIEventListener:OnDrag(e) end

---@param e UIPointerEvent?
function UIEventListener:OnEndDrag(e) end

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

---@param name string
---@return Sprite? result
function UISpriteConfig:GetSprite(name) end

---@param sprite Sprite?
function UISpriteConfig:AddSprite(sprite) end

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
---@field luaFunc fun(item: UI_Control_ScrollFlow_Item?)
---@field moveItem UI_Control_ScrollFlow_Item?
UI_Control_ScrollFlow = {}

function UI_Control_ScrollFlow:Refresh() end

function UI_Control_ScrollFlow:Clear() end

---@param _v number
function UI_Control_ScrollFlow:Check(_v) end

---@param value number
---@return number result
function UI_Control_ScrollFlow:GetPosition(value) end

---@param value number
---@return number result
function UI_Control_ScrollFlow:GetScale(value) end

---@param value number
---@return number result
function UI_Control_ScrollFlow:GetApa(value) end

---@param item UI_Control_ScrollFlow_Item?
function UI_Control_ScrollFlow:ToLaster(item) end

---@param k number
function UI_Control_ScrollFlow:AnimToEnd(k) end

function UI_Control_ScrollFlow:ToNext() end

function UI_Control_ScrollFlow:ToBefore() end

---@param item UI_Control_ScrollFlow_Item?
function UI_Control_ScrollFlow:MoveOverEvent(item) end

function UI_Control_ScrollFlow:MoveIngEvent() end

---@return number result
function UI_Control_ScrollFlow:getCurValue() end

---@return SceneObject? result
function UI_Control_ScrollFlow:getMoveItem() end

---@param event UIPointerEvent?
function UI_Control_ScrollFlow:OnBeginDrag(event) end

---@param event UIPointerEvent?
function UI_Control_ScrollFlow:OnDrag(event) end

---@param event UIPointerEvent?
function UI_Control_ScrollFlow:OnEndDrag(event) end

---@class UI_Control_ScrollFlow_Item : Component
---@field rect RectTransform?
---@field img Image?
---@field imgList Image?[]
---@field txtList Text?[]
---@field v number
---@field itemIndex integer
UI_Control_ScrollFlow_Item = {}

---@param parent UI_Control_ScrollFlow?
function UI_Control_ScrollFlow_Item:Init(parent) end

---@param value number
function UI_Control_ScrollFlow_Item:Drag(value) end

function UI_Control_ScrollFlow_Item:Refresh() end

---@param index integer
function UI_Control_ScrollFlow_Item:setIndex(index) end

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

---@param async boolean
---@return string result
function Util.AppContentPath(async) end

---@return string result
function Util.GetRelativePath() end

---@class View : Base
View = {}

---@class WalkableMesh : Component
---@field walkable boolean
WalkableMesh = {}

---@class WebPanel : Component
WebPanel = {}

---@param url string
function WebPanel:OpenWeb(url) end

function WebPanel:CloseWeb() end

---@class WebView : Component
---@field url string
WebView = {}

function WebView:Load() end

function WebView:Show() end

function WebView:Hide() end

---@return boolean result
function WebView:IsShown() end

---@param animated boolean
function WebView:HideToolbar(animated) end

---@return string result
function WebView:Title() end

---the older archive helper with in-memory forms
---@class ZIP
---@field DirectorySeparatorChar string read-only (static)
ZIP = {}

---@param path string
---@return string result
function ZIP.checkFileSeparatorChar(path) end

---@param path string
---@return string result
function ZIP.checkDirectorSeparatorChar(path) end

---@param srcPath string
---@param destZipFile string
---@param level integer
function ZIP.compress(srcPath, destZipFile, level) end

---@param zipFile string
---@param pathRoot string
---@return boolean result
---@overload fun(zipFileData: string): string
function ZIP.decompress(zipFile, pathRoot) end

---packs folders into ZIP archives and unpacks them
---@class ZIP2
---@field DirectorySeparatorChar string read-only (static)
ZIP2 = {}

---@param path string
---@return string result
function ZIP2.checkFileSeparatorChar(path) end

---@param path string
---@return string result
function ZIP2.checkDirectorSeparatorChar(path) end

---@param srcPath string
---@param destZipFile string
---@param level integer
function ZIP2.compress(srcPath, destZipFile, level) end

---@param zipFileName string
---@param pathRoot string
---@return boolean result
function ZIP2.decompress(zipFileName, pathRoot) end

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

-- ---- LuaJIT's bit operations, a global of every interpreter ----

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

