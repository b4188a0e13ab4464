/*
 * Turns live object trees into the JSON text of a scene. The work takes two passes: Index first
 * gives each object its path, then Object writes the trees, so a reference can name an object that
 * comes later in the output. Object recurses through the children and hands each field to Value,
 * which picks a JSON form by the field's reflected type and recurses into lists and records.
 * References end in Reference, which needs the paths of the first pass.
 */
#include "engine/serial/SceneWriter.h"

#include "engine/core/Error.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneFields.h"

#include <nlohmann/json.hpp>

#include <cstring>

#include <unordered_map>

namespace engine
{

namespace
{

using json = nlohmann::json;
using reflect::TypeDesc;
using reflect::TypeKind;

class Writer
{
public:
    explicit Writer(const SceneWriter::AssetNamer& namer) : m_Namer(namer) {}

    // All roots are indexed before the first one is written, because a field under one root may
    // refer to an object under another.
    json Write(const std::vector<SceneObject*>& roots)
    {
        for (SceneObject* root : roots)
            Index(*root, "");
        json objects = json::array();
        for (SceneObject* root : roots)
            objects.push_back(Object(*root));
        return objects;
    }

private:
    // The path joins the names from the root down: a child "Play" of the root "Menu" gets
    // "Menu/Play". Reference later writes these strings.
    void Index(const SceneObject& o, const std::string& parentPath)
    {
        std::string path = parentPath.empty() ? o.GetName() : parentPath + "/" + o.GetName();
        m_Paths[&o] = path;
        for (Transform* child : o.GetTransform()->Children())
            Index(*child->GetSceneObject(), path);
    }

    json Object(const SceneObject& o)
    {
        // Kept for error messages. Writing a child overwrites it, which does no harm because the
        // children come after this object's own components.
        m_Path = m_Paths[&o];
        json j;
        j["name"] = o.GetName();
        // Tag, layer and active state are written only when they differ from the defaults that
        // PlanObject also starts with: "Untagged", 0 and true.
        if (o.GetTag() != "Untagged")
            j["tag"] = o.GetTag();
        if (o.GetLayer() != 0)
            j["layer"] = o.GetLayer();
        if (!o.activeSelf())
            j["active"] = false;
        const Transform* t = o.GetTransform();
        json transform;
        // Local values are stored, since each child is nested inside its parent's JSON.
        transform["position"] = Value(*reflect::TypeOf<Vector3>(), &t->GetLocalPosition());
        transform["rotation"] = Value(*reflect::TypeOf<Quaternion>(), &t->GetLocalRotation());
        transform["scale"] = Value(*reflect::TypeOf<Vector3>(), &t->GetLocalScale());
        j["transform"] = std::move(transform);
        json components = json::array();
        for (const auto& c : o.Components())
        {
            // The transform is one of the object's components, but it already has its own
            // "transform" entry.
            if (c.get() == t)
                continue;
            // Without a registered class there is neither a type name to write nor a field list to
            // walk, so the whole write stops here.
            const reflect::ClassInfo* cls = ClassOfObject(c.get());
            if (!cls)
                throw Error("scene writer: object \"{}\": the component {} has no registered class", m_Path,
                            ClassNameForLog(c.get()));
            json comp;
            comp["type"] = cls->name;
            if (!c->IsEnabled())
                comp["enabled"] = false;
            json fields = json::object();
            for (const reflect::FieldInfo* f : serial::SceneFieldsOf(cls))
            {
                m_Field = cls->name + "." + f->name;
                // Without curveGet the keys of such a curve cannot be read, so the field is left
                // out rather than passed to Value, which would call it.
                if (f->type->kind == TypeKind::Curve && !f->type->curveGet)
                    continue;
                // The field is copied into a temporary of its own type, read through the class
                // that owns the field, and Value then works on that copy.
                reflect::Value v(f->type);
                f->Get(f->owner->Self(c.get()), v.Ptr());
                fields[f->name] = Value(*f->type, v.Ptr());
            }
            comp["fields"] = std::move(fields);
            components.push_back(std::move(comp));
        }
        if (!components.empty())
            j["components"] = std::move(components);
        json children = json::array();
        for (Transform* child : t->Children())
            children.push_back(Object(*child->GetSceneObject()));
        if (!children.empty())
            j["children"] = std::move(children);
        return j;
    }

    // v must point to a value of exactly the type t describes, as each case casts it without a
    // check.
    json Value(const TypeDesc& t, const void* v)
    {
        // Kinds made of floats are handled first, by their float count in the kind table, so the
        // switch needs no case for them.
        if (reflect::KindOf(t.kind).floats > 0)
            return Floats(t.kind, v);
        switch (t.kind)
        {
        case TypeKind::Bool:
            return *static_cast<const bool*>(v);
        case TypeKind::Int:
            return reflect::ReadInt(t, v);
        case TypeKind::Float:
            return reflect::ReadFloat(t, v);
        case TypeKind::String:
            return *static_cast<const std::string*>(v);
        case TypeKind::Bytes:
        {
            // Bytes become plain numbers: the two bytes 1 and 255 give [1, 255].
            json a = json::array();
            for (uint8_t b : *static_cast<const std::vector<uint8_t>*>(v))
                a.push_back(b);
            return a;
        }
        case TypeKind::Enum:
        {
            // A number without a name in the enum, or an enum without a name table, is written as
            // the number, so the value is not lost.
            int64_t n = reflect::ReadInt(t, v);
            if (t.enumInfo)
                if (const std::string* name = t.enumInfo->NameOf(n))
                    return *name;
            return n;
        }
        case TypeKind::List:
        {
            json a = json::array();
            // listAt takes a non-const pointer; the elements are only read here.
            void* list = const_cast<void*>(v);
            for (size_t i = 0, n = t.listSize(v); i < n; ++i)
                a.push_back(Value(*t.element, t.listAt(list, i)));
            return a;
        }
        case TypeKind::Record:
        {
            json o = json::object();
            for (const reflect::FieldInfo* f : serial::SceneFieldsOf(t.cls))
            {
                // Each record field is fetched into its own temporary, after the record pointer
                // has been adjusted to the class that owns the field.
                reflect::Value inner(f->type);
                f->Get(t.cls->Adjust(const_cast<void*>(v), f->owner), inner.Ptr());
                o[f->name] = Value(*f->type, inner.Ptr());
            }
            return o;
        }
        case TypeKind::Curve:
        {
            reflect::CurveData data;
            t.curveGet(v, data);
            json keys = json::array();
            // One key is an array of four numbers in fixed order: time, value, in tangent, out
            // tangent.
            for (const reflect::CurveKey& k : data.keys)
                keys.push_back(json::array({k.time, k.value, k.inTangent, k.outTangent}));
            return json{
                {"keys", keys}, {"preWrapMode", data.preWrapMode}, {"postWrapMode", data.postWrapMode}};
        }
        case TypeKind::ClassRef:
        {
            auto* cls = *static_cast<const reflect::ClassInfo* const*>(v);
            return cls ? json(cls->name) : json(nullptr);
        }
        case TypeKind::Object:
            return Reference(t, v);
        default:
            // Kinds without a case above are written as JSON null.
            return nullptr;
        }
    }

    // Vectors, rotations, colours and rectangles: their floats in the order of their components, as
    // an array, or as an object of the component names where the value-kind table says so.
    json Floats(TypeKind kind, const void* v)
    {
        const reflect::KindInfo& k = reflect::KindOf(kind);
        // The buffer holds four floats, so no kind may have more, and the value must store its
        // floats one after another.
        float f[4];
        std::memcpy(f, v, sizeof(float) * k.floats);
        json out = k.file.writeMembers ? json::object() : json::array();
        for (size_t i = 0; i < k.floats; ++i)
            if (k.file.writeMembers)
                out[k.components[i]] = f[i];
            else
                out.push_back(f[i]);
        return out;
    }

    // Tries the targets in order: null, an object of the written trees, a component on such an
    // object, then a named asset. A component "Button" on "Menu/Play" gives {"ref": "Menu/Play",
    // "component": "Button"}. Objects outside the trees fall through to the namer, and what it
    // cannot name throws.
    json Reference(const TypeDesc& t, const void* v)
    {
        engine::Object* o = t.objectGet(v);
        if (!o)
            return nullptr;
        if (auto* so = dynamic_cast<SceneObject*>(o))
            if (auto it = m_Paths.find(so); it != m_Paths.end())
                return json{{"ref", it->second}};
        if (auto* c = dynamic_cast<Component*>(o))
            if (auto it = m_Paths.find(c->GetSceneObject()); it != m_Paths.end())
            {
                const reflect::ClassInfo* cls = ClassOfObject(c);
                if (!cls)
                    throw Error("scene writer: object \"{}\", field \"{}\": the referenced component has no "
                                "registered class",
                                m_Path, m_Field);
                return json{{"ref", it->second}, {"component", cls->name}};
            }
        std::string bundle, name;
        // The namer is optional, and calling an empty std::function would throw, so it is tested
        // first.
        if (m_Namer && m_Namer(o, bundle, name))
            return json{{"asset", name}, {"bundle", bundle}};
        throw Error(
            "scene writer: object \"{}\", field \"{}\": refers to {} \"{}\", which is neither in the written "
            "objects nor a named asset",
            m_Path, m_Field, ClassNameForLog(o), o->GetName());
    }

    // Held by reference, so the namer must outlive the writer. SceneWriter::Write keeps its writer
    // local, which also covers the default argument.
    const SceneWriter::AssetNamer& m_Namer;
    std::unordered_map<const SceneObject*, std::string> m_Paths;
    // The object and field being written, used only in error messages.
    std::string m_Path, m_Field;
};

} // namespace

// The name is left out when empty. The text is indented by two spaces, and dump throws if a string
// is not valid UTF-8.
std::string SceneWriter::Write(const std::vector<SceneObject*>& roots, const AssetNamer& namer,
                               const std::string& sceneName)
{
    Writer writer(namer);
    json doc;
    if (!sceneName.empty())
        doc["name"] = sceneName;
    doc["objects"] = writer.Write(roots);
    return doc.dump(2);
}

} // namespace engine
