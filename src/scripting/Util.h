// The script host's static helpers: calling a global script function by module and name,
// conversions, random numbers, time, child lookups, hashes, logging, network state, memory clean-up
// and attaching Lua behaviours. The path helpers live with the settings; the file and hash helpers
// forward to the files folder.
#pragma once

#include "engine/reflect/ClassInfo.h"
#include "files/Bytes.h"
#include "lua/Args.h"
#include "lua/Table.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine
{
class Component;
class Object;
class SceneObject;
class Transform;
} // namespace engine

namespace Tessary
{

class LuaBehaviour;

class Util
{
public:
    // Unloads unused assets; the resource layer installs it (ClearMemory calls it when set).
    static inline std::function<void()> UnloadUnusedAssets;

    static lua::Args CallMethod(const std::string& module, const std::string& func,
                                const lua::Args& args = {});
    static bool CheckEnvironment() { return true; }
    static LuaBehaviour* AddLuaScript(engine::SceneObject* go, const lua::Table& luaTable);

    // Numbers (rounded half to even), numeric strings and booleans; anything else is an error.
    static int32_t Int(const lua::Args& o);
    static int64_t Long(const lua::Args& o);
    // To a 32-bit float, then rounded to two decimals (half to even).
    static float Float(const lua::Args& o);
    static int32_t ToInt(const lua::Any& o);
    static int64_t ToLong(const lua::Any& o);
    static float ToFloat(const lua::Any& o);

    static int Random(int min, int max);
    static float Random(float min, float max);
    static int64_t GetTime();
    static std::string Uid(const std::string& uid);

    // `go` may be a scene object, a transform or any component.
    static engine::SceneObject* Child(engine::Object* go, const std::string& subnode);
    static engine::SceneObject* Peer(engine::Object* go, const std::string& subnode);
    static engine::Component* Get(engine::Object* go, const std::string& subnode,
                                  const engine::reflect::ClassInfo* type);
    static engine::Component* Add(engine::Object* go, const engine::reflect::ClassInfo* type);
    static void ClearChild(engine::Object* go);

    template <typename T> static T* Get(engine::Object* go, const std::string& subnode)
    {
        return dynamic_cast<T*>(Get(go, subnode, engine::reflect::ClassOf<T>()));
    }
    template <typename T> static T* Add(engine::Object* go)
    {
        return dynamic_cast<T*>(Add(go, engine::reflect::ClassOf<T>()));
    }

    static std::string md5(const std::string& source);
    static std::string md5file(const std::string& file);
    static std::string md5Byte(const Bytes& bytes);
    // The entry's bytes, or nothing when it is missing.
    static lua::Args ReadZipBytes(const std::string& pathRoot, const std::string& relativeFileName);
    static std::string GetFileText(const std::string& path);

    static void Log(const std::string& str);
    static void LogWarning(const std::string& str);
    static void LogError(const std::string& str);

    static bool NetAvailable();
    static bool IsWifi();
    static void ClearMemory();
    static int CheckRuntimeFile();

    static engine::Transform* TransformOf(engine::Object* go);
};

} // namespace Tessary
