/*
 * Turns JSON scene text into live objects in two stages. Reading checks the text and yields a
 * ScenePlan without needing a world; building then creates the plan's objects, components and
 * field values in one. Because live targets do not exist while reading, a reference within the
 * file is kept as an index into the plan plus the steps that lead to it inside its field, and
 * building patches the real pointer in. Both stages track the object, component and field they are
 * at, so that an error can name the place. Loading a scene reads first and unloads the old scene
 * only after that succeeded.
 */
#include "engine/serial/SceneLoader.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneFields.h"
#include "engine/serial/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace engine
{

using json = nlohmann::json;
using reflect::ClassInfo;
using reflect::FieldInfo;
using reflect::TypeDesc;
using reflect::TypeKind;
using serial::PlanComponent;
using serial::PlanField;
using serial::PlanObject;
using serial::PlanRef;
using serial::PlanStep;
using serial::ScenePlan;

namespace
{

// Names the kind of a value for error messages, not its content: [1, 2] gives "an array of 2" and
// 7 gives "a number". Messages that need the value itself use dump() instead.
std::string Describe(const json& j)
{
    switch (j.type())
    {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array of " + std::to_string(j.size());
    case json::value_t::object:
        return "an object";
    default:
        return "a value";
    }
}

// Reads one file into a plan. Objects and component types come first (pass one), field values
// second, so that a reference may name an object that appears later in the file.
class PlanReader
{
public:
    // The resolver is kept as a plain pointer and may be null; that becomes an error only when a
    // field names an asset. It must outlive the read.
    PlanReader(std::string source, AssetResolver* resolver) : m_Resolver(resolver)
    {
        m_Plan = std::make_shared<ScenePlan>();
        m_Plan->source = std::move(source);
    }
    // The reader owns the prototypes. Freeing them here covers a failed read too, since the
    // exception unwinds the reader.
    ~PlanReader()
    {
        for (auto& [cls, proto] : m_Prototypes)
            delete proto;
    }
    // A copy would hold the same prototype pointers and delete them a second time.
    PlanReader(const PlanReader&) = delete;
    PlanReader& operator=(const PlanReader&) = delete;

    std::shared_ptr<ScenePlan> Read(std::string_view text)
    {
        // Must stay alive until the loop over m_Pending has finished, because each entry there
        // points into this document.
        json doc;
        try
        {
            doc = json::parse(text.begin(), text.end());
        }
        catch (const json::exception& e)
        {
            throw Error("scene file \"{}\": not valid JSON: {}", m_Plan->source, e.what());
        }
        if (!doc.is_object())
            Fail("the file must be a JSON object with \"objects\", got " + Describe(doc));
        // Each top-level key is looked at, so a misspelled one is reported and not silently
        // ignored.
        for (auto& [key, value] : doc.items())
        {
            if (key == "objects")
                continue;
            if (key == "name" && value.is_string())
                m_Plan->sceneName = value.get<std::string>();
            else
                Fail(key == "name" ? "\"name\" must be a string" : "unknown key \"" + key + "\"");
        }
        // The key is required, but an empty array passes and gives a plan with no roots.
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array())
            Fail("\"objects\" must be an array of objects");
        // The index is pushed only after ReadObject returns, so during the call roots.size() is
        // the position of the root being read. ReadObject uses that for its placeholder path.
        for (const json& o : *objects)
            m_Plan->roots.push_back(ReadObject(o, -1, ""));
        // Pass two. Every object and component of the file is in the plan by now, so FindPath can
        // resolve a reference whichever way it points.
        for (Pending& p : m_Pending)
            ReadFields(p);
        return m_Plan;
    }

private:
    // A component whose field values wait for pass two. It holds an index and not a pointer,
    // because the plan's component vector still grows during pass one.
    struct Pending
    {
        int component;
        // Points into the parsed document, which Read keeps alive.
        const json* fields;
        std::string objectPath;
        std::string className;
    };

    // Builds the location from m_ObjectPath, m_Component and m_Field and leaves out the empty
    // ones. The readers must keep these three current, or the message names the wrong place. A
    // full one reads: scene file "a.json", object "Root/Arm", component "Hinge", field "stops[2]":
    // and then the reason.
    [[noreturn]] void Fail(const std::string& what) const
    {
        std::string where = "scene file \"" + m_Plan->source + "\"";
        if (!m_ObjectPath.empty())
            where += ", object \"" + m_ObjectPath + "\"";
        if (!m_Component.empty())
            where += ", component \"" + m_Component + "\"";
        if (!m_Field.empty())
            where += ", field \"" + m_Field + "\"";
        throw Error("{}: {}", where, what);
    }

    // Files nest objects and values; a limit keeps a hostile file from exhausting the stack.
    static constexpr int MAX_DEPTH = 100;
    // One counter serves nested objects and nested values alike. Level 100 still passes and level
    // 101 fails. Pass two starts again from zero, because every ReadObject has returned by then.
    struct DepthGuard
    {
        PlanReader& reader;
        explicit DepthGuard(PlanReader& r) : reader(r)
        {
            if (++reader.m_Depth > MAX_DEPTH)
                reader.Fail("nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
        }
        ~DepthGuard() { --reader.m_Depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    };

    // Adds one object with its components and its subtree to the plan and returns its index. The
    // object takes its index before its children take theirs, so a parent's index is smaller than
    // a child's. Build relies on that order.
    int ReadObject(const json& j, int parent, const std::string& parentPath)
    {
        DepthGuard depth(*this);
        m_Component.clear();
        m_Field.clear();
        // Until the name is known, errors point at the entry by position. Under "Root" with two
        // children already read, the third is "Root/#2".
        m_ObjectPath = parentPath.empty()
                           ? "#" + std::to_string(m_Plan->roots.size())
                           : parentPath + "/#" + std::to_string(m_Plan->objects[parent].children.size());
        if (!j.is_object())
            Fail("an object entry must be a JSON object, got " + Describe(j));
        // The slot is reserved now and filled further down. An index is kept because a reference
        // into the vector would dangle once children are appended.
        int index = int(m_Plan->objects.size());
        m_Plan->objects.emplace_back();
        PlanObject o;
        o.parent = parent;
        if (auto it = j.find("name"); it != j.end())
        {
            if (!it->is_string())
                Fail("\"name\" must be a string");
            o.name = it->get<std::string>();
        }
        else
            o.name = "SceneObject";
        m_ObjectPath = parentPath.empty() ? o.name : parentPath + "/" + o.name;
        // Kept as a local copy, since reading the components and children overwrites m_ObjectPath.
        std::string path = m_ObjectPath;

        // Only noted in the loop and read after it, whatever the key order in the file.
        // ReadComponent and the child calls append to this object's stored entry, and the move
        // into the slot below would wipe out what they had added.
        const json* components = nullptr;
        const json* children = nullptr;
        for (auto& [key, value] : j.items())
        {
            m_Field = key;
            if (key == "name")
                continue;
            else if (key == "tag")
            {
                if (!value.is_string())
                    Fail("expected a string, got " + Describe(value));
                o.tag = value.get<std::string>();
            }
            else if (key == "layer")
            {
                // Only JSON integers count here: 3 is accepted, while 3.0, -1 and 32 are refused.
                if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 31)
                    Fail("expected a layer number 0..31, got " + value.dump());
                o.layer = value.get<int>();
            }
            else if (key == "active")
            {
                if (!value.is_boolean())
                    Fail("expected a boolean, got " + Describe(value));
                o.active = value.get<bool>();
            }
            else if (key == "transform")
                ReadTransform(value, o);
            else if (key == "components")
                components = &value;
            else if (key == "children")
                children = &value;
            else
            {
                m_Field.clear();
                Fail("unknown key \"" + key + "\"");
            }
        }
        m_Field.clear();
        m_Plan->objects[index] = std::move(o);
        // Children are linked in file order, and FindPath depends on that order when two siblings
        // share a name.
        if (parent >= 0)
            m_Plan->objects[parent].children.push_back(index);

        if (components)
        {
            if (!components->is_array())
                Fail("\"components\" must be an array");
            for (const json& c : *components)
                ReadComponent(c, index, path);
        }
        if (children)
        {
            m_ObjectPath = path;
            if (!children->is_array())
                Fail("\"children\" must be an array");
            for (const json& c : *children)
                ReadObject(c, index, path);
        }
        return index;
    }

    // Writes straight into the plan object, and a key that is left out keeps the value PlanObject
    // started with. The steps and refs only satisfy ReadValue's signature: vectors and rotations
    // hold no references, so both stay empty.
    void ReadTransform(const json& j, PlanObject& o)
    {
        if (!j.is_object())
            Fail("expected an object with position, rotation and scale, got " + Describe(j));
        for (auto& [key, value] : j.items())
        {
            m_Field = "transform." + key;
            std::vector<PlanStep> steps;
            std::vector<PlanRef> refs;
            if (key == "position")
                ReadValue(value, *reflect::TypeOf<Vector3>(), &o.position, steps, refs);
            else if (key == "rotation")
                ReadValue(value, *reflect::TypeOf<Quaternion>(), &o.rotation, steps, refs);
            else if (key == "scale")
                ReadValue(value, *reflect::TypeOf<Vector3>(), &o.scale, steps, refs);
            else
            {
                // Drops the unknown key from the field path, because the message already names it.
                m_Field = "transform";
                Fail("unknown key \"" + key + "\"");
            }
        }
        m_Field.clear();
    }

    // Pass one for a component: the class is checked and its place in the plan is fixed, while its
    // field values are put aside in m_Pending. They cannot be read yet, since they may refer to
    // objects further down the file.
    void ReadComponent(const json& j, int object, const std::string& path)
    {
        m_ObjectPath = path;
        m_Component.clear();
        m_Field.clear();
        if (!j.is_object())
            Fail("a component entry must be a JSON object, got " + Describe(j));
        auto type = j.find("type");
        if (type == j.end() || !type->is_string())
            Fail("a component needs a \"type\" naming a registered component class");
        std::string className = type->get<std::string>();
        m_Component = className;
        // The checks go from general to specific: the class is known and registered, is a
        // component, is not a transform, and can be created. Each has its own message.
        const ClassInfo* cls = reflect::FindClass(className);
        if (!cls || !cls->registered)
            Fail("unknown component type \"" + className + "\"");
        if (!cls->IsA(reflect::ClassOf<Component>()))
            Fail("\"" + className + "\" is not a component class");
        // Building takes the transform from the object it has just created, so a listed one would
        // be a second.
        if (cls->IsA(reflect::ClassOf<Transform>()))
            Fail("the transform is given by the object's \"transform\" key, not as a component");
        if (!cls->create)
            Fail("\"" + className + "\" cannot be created (abstract or without a default constructor)");
        PlanComponent c;
        c.cls = cls;
        c.object = object;
        const json* fields = nullptr;
        for (auto& [key, value] : j.items())
        {
            if (key == "type")
                continue;
            if (key == "enabled")
            {
                m_Field = key;
                if (!value.is_boolean())
                    Fail("expected a boolean, got " + Describe(value));
                c.enabled = value.get<bool>();
                m_Field.clear();
            }
            else if (key == "fields")
            {
                if (!value.is_object())
                    Fail("\"fields\" must be an object of field names and values");
                fields = &value;
            }
            else
                Fail("unknown key \"" + key + "\"");
        }
        int index = int(m_Plan->components.size());
        m_Plan->components.push_back(std::move(c));
        // The list keeps file order, which decides which component a reference finds when several
        // match.
        m_Plan->objects[object].components.push_back(index);
        if (fields)
            m_Pending.push_back({index, fields, path, className});
        m_Component.clear();
    }

    // A detached instance of the class, made once per file, for the defaults of its record fields.
    Object* Prototype(const ClassInfo* cls)
    {
        // Components of the same class share one prototype. That works because the prototype is
        // only read from, never written.
        auto it = m_Prototypes.find(cls);
        if (it != m_Prototypes.end())
            return it->second;
        Object* made = cls->create();
        m_Prototypes.emplace(cls, made);
        return made;
    }

    // Reads the values of one waiting component. The object path and class name come from the
    // entry, because pass one has long since moved on and the error location must be set afresh.
    void ReadFields(const Pending& p)
    {
        m_ObjectPath = p.objectPath;
        m_Component = p.className;
        // A reference can be held here, unlike in pass one: no component is added to the plan any
        // more.
        PlanComponent& c = m_Plan->components[p.component];
        for (auto& [key, value] : p.fields->items())
        {
            m_Field = key;
            const FieldInfo* f = c.cls->FindField(key);
            if (!f || f->isStatic)
                Fail("unknown field \"" + key + "\" of \"" + c.cls->name + "\"");
            // A field may exist and still be closed to files, either because it is not marked as
            // scene data or because it has no setter for Build to call.
            if (!f->InScene() || !f->CanSet())
                Fail("field \"" + key + "\" of \"" + c.cls->name + "\" is not scene data");
            PlanField pf;
            pf.field = f;
            pf.value = std::make_shared<reflect::Value>(f->type);
            // A record given in part keeps the rest of the component's own default; every other
            // kind is given whole by the file.
            if (f->type->kind == TypeKind::Record)
                f->Get(f->owner->Self(Prototype(c.cls)), pf.value->Ptr());
            // Starts empty for each field and grows as ReadValue goes down into lists and records.
            // A field that is itself a reference therefore gets an empty path.
            std::vector<PlanStep> steps;
            ReadValue(value, *f->type, pf.value->Ptr(), steps, pf.refs);
            // Checked on the converted integer, after ReadInt has applied the limits of the type.
            // INT64_MAX stands for no limit. With a sceneMax of 10, the value 10 passes and 11
            // fails.
            if (f->sceneMax != INT64_MAX && f->type->kind == TypeKind::Int &&
                reflect::ReadInt(*f->type, pf.value->Ptr()) > f->sceneMax)
                Fail("field \"" + key + "\": " + std::to_string(reflect::ReadInt(*f->type, pf.value->Ptr())) +
                     " is past the limit of " + std::to_string(f->sceneMax));
            c.fields.push_back(std::move(pf));
        }
        m_Field.clear();
        m_Component.clear();
    }

    // ---- values ----

    float Number(const json& j)
    {
        if (!j.is_number())
            Fail("expected a number, got " + Describe(j));
        double d = j.get<double>();
        if (!std::isfinite(d))
            Fail("expected a finite number");
        return float(d);
    }

    // A missing member is an error and does not count as 0, so an object form must give every
    // component.
    float Member(const json& j, const char* name)
    {
        auto it = j.find(name);
        if (it == j.end())
            Fail(std::string("missing \"") + name + "\"");
        return Number(*it);
    }

    // Brings the JSON number forms to one int64_t, then checks it against the width and sign of
    // the target type before writing. A float is taken when it is whole, so 3.0 reads as 3 and 3.5
    // fails. The bound of 9.0e15 lies just below 2^53, up to which a double holds every whole
    // number exactly.
    void ReadInt(const json& j, const TypeDesc& t, void* out)
    {
        int64_t n = 0;
        if (j.is_number_unsigned())
        {
            uint64_t u = j.get<uint64_t>();
            // All integers pass through int64_t, so 2^63 and above are refused, also for an
            // unsigned 64-bit field.
            if (u > uint64_t(std::numeric_limits<int64_t>::max()))
                Fail("number out of range: " + j.dump());
            n = int64_t(u);
        }
        else if (j.is_number_integer())
            n = j.get<int64_t>();
        else if (j.is_number_float() && std::isfinite(j.get<double>()) &&
                 std::floor(j.get<double>()) == j.get<double>() && std::fabs(j.get<double>()) < 9.0e15)
            n = int64_t(j.get<double>());
        else
            Fail("expected a whole number, got " + (j.is_number() ? j.dump() : Describe(j)));
        // One signed byte gives -128..127 and one unsigned byte 0..255, so 300 fails for both.
        // Full 64-bit types skip this branch, since a shift by 64 is undefined; there only a
        // negative number for an unsigned type is left to refuse.
        int bits = t.intSize * 8;
        if (bits < 64)
        {
            int64_t lo = t.isSigned ? -(int64_t(1) << (bits - 1)) : 0;
            int64_t hi = t.isSigned ? (int64_t(1) << (bits - 1)) - 1 : (int64_t(1) << bits) - 1;
            if (n < lo || n > hi)
                Fail("number out of range: " + std::to_string(n));
        }
        else if (!t.isSigned && n < 0)
            Fail("number out of range: " + std::to_string(n));
        reflect::WriteInt(t, out, n);
    }

    // Converts one JSON value into the already constructed value of type t at out. Lists and
    // records call back into it for their parts. Throughout, steps is the path from the field to
    // the current value, and refs collects each reference to be filled in by Build.
    void ReadValue(const json& j, const TypeDesc& t, void* out, std::vector<PlanStep>& steps,
                   std::vector<PlanRef>& refs)
    {
        DepthGuard depth(*this);
        // Kinds made up of floats share one table-driven reader, so they need no cases in the
        // switch.
        if (reflect::KindOf(t.kind).floats > 0)
            return ReadFloats(j, t.kind, out);
        switch (t.kind)
        {
        case TypeKind::Bool:
            if (!j.is_boolean())
                Fail("expected a boolean, got " + Describe(j));
            *static_cast<bool*>(out) = j.get<bool>();
            return;
        case TypeKind::Int:
            return ReadInt(j, t, out);
        case TypeKind::Float:
            return reflect::WriteFloat(t, out, Number(j));
        case TypeKind::String:
            if (!j.is_string())
                Fail("expected a string, got " + Describe(j));
            *static_cast<std::string*>(out) = j.get<std::string>();
            return;
        case TypeKind::Bytes:
            return ReadBytes(j, *static_cast<std::vector<uint8_t>*>(out));
        case TypeKind::Enum:
            return ReadEnum(j, t, out);
        case TypeKind::List:
            return ReadList(j, t, out, steps, refs);
        case TypeKind::Record:
            return ReadRecord(j, t, out, steps, refs);
        case TypeKind::Curve:
            return ReadCurve(j, t, out);
        case TypeKind::ClassRef:
            return ReadClass(j, *static_cast<const ClassInfo**>(out));
        case TypeKind::Object:
            return ReadReference(j, t, out, steps, refs);
        default:
            Fail(std::string("fields of kind ") + reflect::TypeKindName(t.kind) +
                 " cannot be set from a file");
        }
    }

    // Vectors, rotations, colours and rectangles, spelled as the value-kind table says: an array of
    // the components (Euler degrees for a rotation), or an object of the component names.
    void ReadFloats(const json& j, TypeKind kind, void* out)
    {
        // The table entry decides which spellings are accepted, so a new float kind is described
        // there and not here. The local array has room for four floats.
        const reflect::KindInfo& k = reflect::KindOf(kind);
        const reflect::FileForm& form = k.file;
        float f[4] = {};
        if (j.is_array())
        {
            // A rotation is written as three angles although it is stored as four floats. For
            // other kinds, shortest allows trailing components to be left out: with floats 4 and
            // shortest 3, a three-element array gets form.fill as its fourth value. A shortest of
            // 0 demands the full count.
            const size_t most = form.euler ? 3 : k.floats;
            const size_t fewest = form.shortest ? form.shortest : most;
            if (j.size() < fewest || j.size() > most)
                Fail(std::string("expected ") + form.spelling + ", got " + Describe(j));
            for (size_t i = 0; i < most; ++i)
                f[i] = i < j.size() ? Number(j[i]) : form.fill;
            if (form.euler)
            {
                const Quaternion q = Quat::Euler(f[0], f[1], f[2]);
                // The output is untyped here, so the finished quaternion is copied over it as
                // bytes.
                std::memcpy(out, &q, sizeof q);
                return;
            }
        }
        else if (j.is_object() && form.noun)
        {
            // Unknown names are refused first, then Member insists on each known one, so the
            // object must hold exactly the listed components.
            const auto* names = k.components;
            for (const auto& item : j.items())
            {
                const std::string& key = item.key();
                if (std::none_of(names, names + k.floats, [&](const char* name) { return key == name; }))
                    Fail(std::string("unknown ") + form.noun + " member \"" + key + "\"");
            }
            float squares = 0;
            for (size_t i = 0; i < k.floats; ++i)
            {
                f[i] = Member(j, names[i]);
                squares += f[i] * f[i];
            }
            // The zero text is both switch and message: when it is set, a value whose length is
            // under 1e-6, such as one with all members 0, is refused with that text.
            if (form.zero && std::sqrt(squares) < 1e-6f)
                Fail(form.zero);
        }
        else
            Fail(std::string("expected ") + form.spelling + ", got " + Describe(j));
        std::memcpy(out, f, sizeof(float) * k.floats);
    }

    // A string gives its UTF-8 bytes as they are, so a character outside ASCII adds more than one
    // byte. An array gives one byte per number. Earlier content is dropped first, since the value
    // may come filled from a default.
    void ReadBytes(const json& j, std::vector<uint8_t>& bytes)
    {
        bytes.clear();
        if (j.is_string())
        {
            const std::string& s = j.get_ref<const std::string&>();
            bytes.assign(s.begin(), s.end());
        }
        else if (j.is_array())
            for (const json& b : j)
            {
                if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
                    Fail("expected byte values 0..255, got " + b.dump());
                bytes.push_back(uint8_t(b.get<int>()));
            }
        else
            Fail("expected a string or an array of bytes, got " + Describe(j));
    }

    // A name is looked up in the enum's table. A number goes through ReadInt, so its limits are
    // those of the enum's integer type and not the list of names.
    void ReadEnum(const json& j, const TypeDesc& t, void* out)
    {
        if (j.is_string())
        {
            int64_t value = 0;
            if (!t.enumInfo || !t.enumInfo->ValueOf(j.get<std::string>(), value))
                Fail("\"" + j.get<std::string>() + "\" is not a value of " +
                     (t.enumInfo && !t.enumInfo->name.empty() ? "enum " + t.enumInfo->name
                                                              : std::string("this enum")));
            reflect::WriteInt(t, out, value);
        }
        else if (j.is_number())
            ReadInt(j, t, out);
        else
            Fail("expected an enum value name or number, got " + Describe(j));
    }

    void ReadList(const json& j, const TypeDesc& t, void* out, std::vector<PlanStep>& steps,
                  std::vector<PlanRef>& refs)
    {
        if (!j.is_array())
            Fail("expected an array, got " + Describe(j));
        // Shrinking to zero first makes every element a fresh one. Otherwise an old element would
        // survive in place, and ReadRecord would keep its values for the fields the file does not
        // mention.
        t.listResize(out, 0);
        t.listResize(out, j.size());
        // The name is saved because each element appends its own suffix for errors: "points"
        // becomes "points[2]" and must be restored afterwards.
        std::string field = m_Field;
        for (size_t i = 0; i < j.size(); ++i)
        {
            m_Field = field + "[" + std::to_string(i) + "]";
            // A step holds a list index or a record field, never both. It is popped after the
            // element, so steps describes only the value now being read.
            steps.push_back({int(i), nullptr});
            ReadValue(j[i], *t.element, t.listAt(out, i), steps, refs);
            steps.pop_back();
        }
        m_Field = field;
    }

    // Reads only the fields the file names and leaves the rest of the record as it came in. If the
    // record arrives with a = 1 and b = 2, the text {"b": 5} leaves a at 1.
    void ReadRecord(const json& j, const TypeDesc& t, void* out, std::vector<PlanStep>& steps,
                    std::vector<PlanRef>& refs)
    {
        if (!j.is_object())
            Fail("expected an object of fields, got " + Describe(j));
        if (!t.cls || !t.cls->registered)
            Fail(std::string("the record type ") + t.cppName + " is not registered");
        std::string field = m_Field;
        for (auto& [key, value] : j.items())
        {
            m_Field = field + "." + key;
            const FieldInfo* f = t.cls->FindField(key);
            if (!f || f->isStatic)
                Fail("unknown field \"" + key + "\" of \"" + t.cls->name + "\"");
            if (!f->InScene() || !f->CanSet())
                Fail("field \"" + key + "\" of \"" + t.cls->name + "\" is not scene data");
            // The field may be declared in a base of the record's class, so the pointer is first
            // moved to the part that owns it.
            void* self = t.cls->Adjust(out, f->owner);
            // Works on a copy that starts with the current value, because fields are reached only
            // through Get and Set. Starting from the current value is also what lets a nested
            // record be given in part.
            reflect::Value v(f->type);
            f->Get(self, v.Ptr());
            // The -1 marks a record step; Patch tests the index to tell the two kinds of step
            // apart.
            steps.push_back({-1, f});
            ReadValue(value, *f->type, v.Ptr(), steps, refs);
            steps.pop_back();
            // Writes the edited copy back; without this the record would keep its old value.
            f->Set(self, v.Ptr());
        }
        m_Field = field;
    }

    // Collects the file's data in a neutral CurveData and lets the type's own curveSet convert it.
    // Keys are passed on in file order, and members left out keep the defaults of CurveData.
    void ReadCurve(const json& j, const TypeDesc& t, void* out)
    {
        if (!t.curveSet)
            Fail("this curve type has no conversion");
        if (!j.is_object())
            Fail("expected a curve {\"keys\": [...]}, got " + Describe(j));
        reflect::CurveData data;
        for (auto& [key, value] : j.items())
        {
            if (key == "preWrapMode" || key == "postWrapMode")
            {
                if (!value.is_number_integer())
                    Fail("\"" + key + "\" must be a whole number");
                (key == "preWrapMode" ? data.preWrapMode : data.postWrapMode) = value.get<int>();
            }
            else if (key == "keys")
            {
                if (!value.is_array())
                    Fail("\"keys\" must be an array");
                for (const json& k : value)
                    data.keys.push_back(ReadKey(k));
            }
            else
                Fail("unknown curve member \"" + key + "\"");
        }
        t.curveSet(out, data);
    }

    // Null is a valid value and means no class. Any class FindClass knows is accepted here, with
    // none of the further checks ReadComponent makes for creating one.
    void ReadClass(const json& j, const ClassInfo*& out)
    {
        if (j.is_null())
            out = nullptr;
        else if (j.is_string())
        {
            const ClassInfo* cls = reflect::FindClass(j.get<std::string>());
            if (!cls)
                Fail("unknown class \"" + j.get<std::string>() + "\"");
            out = cls;
        }
        else
            Fail("expected a class name, got " + Describe(j));
    }

    // The array form fills from the left: [0, 1, 2] sets time, value and inTangent and leaves
    // outTangent at its default. In the object form each member may be left out.
    reflect::CurveKey ReadKey(const json& k)
    {
        reflect::CurveKey key;
        if (k.is_array())
        {
            if (k.size() < 2 || k.size() > 4)
                Fail("a curve key is [time, value] or [time, value, inTangent, outTangent]");
            key.time = Number(k[0]);
            key.value = Number(k[1]);
            if (k.size() > 2)
                key.inTangent = Number(k[2]);
            if (k.size() > 3)
                key.outTangent = Number(k[3]);
        }
        else if (k.is_object())
        {
            for (auto& [name, value] : k.items())
            {
                if (name == "time")
                    key.time = Number(value);
                else if (name == "value")
                    key.value = Number(value);
                else if (name == "inTangent")
                    key.inTangent = Number(value);
                else if (name == "outTangent")
                    key.outTangent = Number(value);
                else
                    Fail("unknown curve key member \"" + name + "\"");
            }
        }
        else
            Fail("expected a curve key, got " + Describe(k));
        return key;
    }

    // Handles the two reference forms at different times. A "ref" is only recorded as a PlanRef,
    // since its target does not exist until Build; an "asset" is looked up now and stored
    // directly.
    void ReadReference(const json& j, const TypeDesc& t, void* out, std::vector<PlanStep>& steps,
                       std::vector<PlanRef>& refs)
    {
        // Clears a pointer that came from a default. This alone completes the null case, and a
        // "ref" stays null in the plan until a build patches its own copy.
        t.objectSet(out, nullptr);
        if (j.is_null())
            return;
        if (!j.is_object())
            Fail("expected a reference {\"ref\": path} or {\"asset\": name, \"bundle\": bundle} or null, "
                 "got " +
                 Describe(j));
        const std::string wanted = t.cls && !t.cls->name.empty() ? t.cls->name : std::string("object");
        if (auto ref = j.find("ref"); ref != j.end())
        {
            // The two forms cannot be mixed: a "ref" accompanied by "asset" or "bundle" fails
            // here.
            for (auto& [key, value] : j.items())
                if (key != "ref" && key != "component")
                    Fail("unknown reference member \"" + key + "\"");
            if (!ref->is_string())
                Fail("\"ref\" must be a path string");
            const std::string path = ref->get<std::string>();
            // The field's own class decides what is looked for, unless "component" narrows it to a
            // class derived from that one.
            const ClassInfo* target = t.cls;
            if (auto comp = j.find("component"); comp != j.end())
            {
                if (!comp->is_string())
                    Fail("\"component\" must be a class name");
                target = reflect::FindClass(comp->get<std::string>());
                if (!target)
                    Fail("reference \"" + path + "\": unknown component type \"" + comp->get<std::string>() +
                         "\"");
                if (t.cls && !target->IsA(t.cls))
                    Fail("reference \"" + path + "\": a " + target->name + " is not a " + wanted);
            }
            int object = FindPath(path);
            if (object < 0)
                Fail("reference \"" + path + "\" resolves to nothing in this file");
            PlanRef r;
            // Copies the current steps, which are about to be popped. For a field that is a list
            // of records, a reference in element 2 is stored as index 2 followed by the record's
            // field.
            r.path = steps;
            r.index = object;
            // The IsA test runs from the concrete class to the wanted one: would a scene object
            // fit this field, and if not, would a transform? So a field of type Object gets the
            // scene object, and one of type Component gets the transform unless "component" names
            // something narrower.
            if (!target || reflect::ClassOf<SceneObject>()->IsA(target))
                r.target = PlanRef::Target::Object;
            else if (reflect::ClassOf<Transform>()->IsA(target))
                r.target = PlanRef::Target::Transform;
            else
            {
                // From here the index counts components of the plan and no longer objects. The
                // first component that fits, in file order, is taken.
                r.index = -1;
                for (int ci : m_Plan->objects[object].components)
                    if (m_Plan->components[ci].cls->IsA(target))
                    {
                        r.index = ci;
                        break;
                    }
                if (r.index < 0)
                    Fail("reference \"" + path + "\" resolves to nothing: the object has no " + target->name);
                r.target = PlanRef::Target::Component;
            }
            refs.push_back(std::move(r));
            return;
        }
        if (auto asset = j.find("asset"); asset != j.end())
        {
            // Stays empty when the file gives no bundle, and is then passed to the resolver like
            // that.
            std::string bundle;
            for (auto& [key, value] : j.items())
            {
                if (key == "bundle")
                {
                    if (!value.is_string())
                        Fail("\"bundle\" must be a string");
                    bundle = value.get<std::string>();
                }
                else if (key != "asset")
                    Fail("unknown reference member \"" + key + "\"");
            }
            if (!asset->is_string())
                Fail("\"asset\" must be an asset name");
            const std::string name = asset->get<std::string>();
            if (!m_Resolver)
                Fail("asset \"" + bundle + "/" + name + "\": no asset resolver is set for this file");
            std::string error;
            Object* found = m_Resolver->ResolveAsset(bundle, name, t.cls, error);
            if (!found)
                Fail("asset \"" + bundle + "/" + name + "\" resolves to nothing" +
                     (error.empty() ? "" : ": " + error));
            // The resolver was told the wanted class, but its answer is checked again before it is
            // stored in a typed field.
            const ClassInfo* cls = ClassOfObject(found);
            if (t.cls && (!cls || !cls->IsA(t.cls)))
                Fail("asset \"" + bundle + "/" + name + "\" is a " +
                     (cls ? cls->name : ClassNameForLog(found)) + ", not a " + wanted);
            // No PlanRef is added, so each build of this plan hands out the same asset object.
            t.objectSet(out, found);
            return;
        }
        Fail("expected a reference {\"ref\": path} or {\"asset\": name, \"bundle\": bundle} or null");
    }

    // "Root/Child/Leaf": a root of the file, then children by name; the first match wins.
    int FindPath(std::string_view path) const
    {
        // While this is -1 the search is among the roots; afterwards it is the object whose
        // children are searched. There is no backtracking: of two siblings with the same name,
        // only the first is followed.
        int current = -1;
        size_t start = 0;
        // For "Root/Arm" the parts are 0..4 and 5..8, then start is 9, past the size of 8, and the
        // loop ends. The <= also gives an empty path or a trailing slash one empty part, which
        // matches only an object with an empty name.
        while (start <= path.size())
        {
            size_t end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            std::string_view part = path.substr(start, end - start);
            const std::vector<int>& candidates =
                current < 0 ? m_Plan->roots : m_Plan->objects[current].children;
            int next = -1;
            for (int c : candidates)
                if (m_Plan->objects[c].name == part)
                {
                    next = c;
                    break;
                }
            if (next < 0)
                return -1;
            current = next;
            start = end + 1;
        }
        return current;
    }

    AssetResolver* m_Resolver;
    std::shared_ptr<ScenePlan> m_Plan;
    std::vector<Pending> m_Pending;
    // Owned; the destructor deletes the instances.
    std::unordered_map<const ClassInfo*, Object*> m_Prototypes;
    // The place being read, for Fail. An empty part is left out of the message.
    std::string m_ObjectPath, m_Component, m_Field;
    int m_Depth = 0;
};

// Writes `target` into the reference `path` leads to inside `value`.
void Patch(const TypeDesc& type, void* value, const std::vector<PlanStep>& path, size_t at, Object* target)
{
    // At the end of the path, value is the reference itself. A field that is a plain reference has
    // an empty path and arrives here at once.
    if (at == path.size())
    {
        type.objectSet(value, target);
        return;
    }
    const PlanStep& step = path[at];
    if (step.listIndex >= 0)
    {
        // List elements are changed in place, so nothing has to be written back at this level.
        Patch(*type.element, type.listAt(value, size_t(step.listIndex)), path, at + 1, target);
        return;
    }
    const FieldInfo* f = step.recordField;
    void* self = type.cls->Adjust(value, f->owner);
    // A record's field is copied out, patched and set again, mirroring ReadRecord. The Set after
    // the recursive call is what carries the change up to the caller's value.
    reflect::Value inner(f->type);
    f->Get(self, inner.Ptr());
    Patch(*f->type, inner.Ptr(), path, at + 1, target);
    f->Set(self, inner.Ptr());
}

std::string ObjectPathOf(const ScenePlan& plan, int index)
{
    std::string path = plan.objects[index].name;
    // Climbs until the parent is -1, putting each name in front: "Hand", then "Arm/Hand", then
    // "Root/Arm/Hand".
    for (int p = plan.objects[index].parent; p >= 0; p = plan.objects[p].parent)
        path = plan.objects[p].name + "/" + path;
    return path;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    // Binary mode hands the parser the file's bytes without newline translation. An empty file
    // gives an empty string, which then fails as invalid JSON.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("scene file \"{}\": cannot be opened", path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::shared_ptr<const ScenePlan> SceneLoader::Read(std::string_view text, std::string source,
                                                   AssetResolver* resolver)
{
    // The reader, with its prototypes and error state, lives only for this call; the shared plan
    // outlasts it.
    PlanReader reader(std::move(source), resolver);
    return reader.Read(text);
}

// Works in three passes: all objects, then all components, then all field values. The last must
// wait for the others, since a field may point at any of them. The plan is not changed, so it can
// be built again. The result holds the roots in file order.
std::vector<SceneObject*> SceneLoader::Build(const ScenePlan& plan, World& world, Transform* parent)
{
    // Laid out like the plan's own vectors, so an index stored in the plan is valid here as it
    // stands.
    std::vector<SceneObject*> made(plan.objects.size(), nullptr);
    std::vector<Component*> components(plan.components.size(), nullptr);
    std::vector<SceneObject*> roots;
    roots.reserve(plan.roots.size());
    // These mark how far the work has come and are read only by the catch block, where -1 or null
    // means that part is left out of the message.
    int objectAt = -1, componentAt = -1;
    const FieldInfo* fieldAt = nullptr;
    try
    {
        // Roots start inactive, so adding components and setting fields wakes nothing.
        for (size_t i = 0; i < plan.objects.size(); ++i)
        {
            objectAt = int(i);
            const PlanObject& p = plan.objects[i];
            SceneObject* o;
            if (p.parent < 0)
            {
                // Made under the parent from the start, so fields that place an object relative
                // to its parent (a rectangle's anchored position) are read against the real one.
                o = world.CreateObject(p.name, parent);
                // Done for every root, whatever its active flag says; the flag is honoured only at
                // the end.
                o->SetActive(false);
                roots.push_back(o);
            }
            else
            {
                // The parent's entry is already filled, because the plan lists parents before
                // their children.
                o = world.CreateObject(p.name, made[p.parent]->GetTransform());
                // A child can take its final flag right away, since the inactive root above it
                // keeps the subtree asleep.
                if (!p.active)
                    o->SetActive(false);
            }
            made[i] = o;
            if (p.tag != "Untagged")
                o->SetTag(p.tag);
            o->SetLayer(p.layer);
            Transform* t = o->GetTransform();
            t->SetLocalPosition(p.position);
            t->SetLocalRotation(p.rotation);
            t->SetLocalScale(p.scale);
        }
        for (size_t i = 0; i < plan.components.size(); ++i)
        {
            const PlanComponent& c = plan.components[i];
            objectAt = c.object;
            componentAt = int(i);
            Component* made_c = made[c.object]->AddComponent(c.cls);
            if (!made_c)
                throw Error("the component could not be created");
            // Set while the root is still inactive, so the component is already disabled when the
            // root is switched on.
            if (!c.enabled)
                made_c->SetEnabled(false);
            components[i] = made_c;
        }
        for (size_t i = 0; i < plan.components.size(); ++i)
        {
            const PlanComponent& c = plan.components[i];
            objectAt = c.object;
            componentAt = int(i);
            for (const PlanField& f : c.fields)
            {
                fieldAt = f.field;
                // The field may be declared in a base class, so the owner turns the component into
                // the pointer its accessors expect.
                void* fieldSelf = f.field->owner->Self(components[i]);
                if (f.refs.empty())
                {
                    f.field->Set(fieldSelf, f.value->Ptr());
                    continue;
                }
                // The references go into a copy. Patching the plan's own value would leave
                // pointers to this build's objects in a plan that others may share.
                reflect::Value v(f.field->type);
                f.field->type->copy(v.Ptr(), f.value->Ptr());
                for (const PlanRef& r : f.refs)
                {
                    // The index means an object for the first two kinds and a component for the
                    // last, as ReadReference stored it.
                    Object* target = r.target == PlanRef::Target::Object ? static_cast<Object*>(made[r.index])
                                     : r.target == PlanRef::Target::Transform ? made[r.index]->GetTransform()
                                                                              : components[r.index];
                    Patch(*f.field->type, v.Ptr(), r.path, 0, target);
                }
                f.field->Set(fieldSelf, v.Ptr());
            }
            // Reset so that an error in the next component, before its first field, does not name
            // a field of this one.
            fieldAt = nullptr;
        }
    }
    catch (const std::exception& e)
    {
        // Nothing of the plan woke yet (its roots are inactive), so nothing of it needs OnDestroy.
        for (SceneObject* root : roots)
            world.DestroyNow(root);
        // The location is put together from the plan, because the live objects have just been
        // destroyed.
        std::string where = "scene file \"" + plan.source + "\"";
        if (objectAt >= 0)
            where += ", object \"" + ObjectPathOf(plan, objectAt) + "\"";
        if (componentAt >= 0)
            where += ", component \"" + plan.components[componentAt].cls->name + "\"";
        if (fieldAt)
            where += ", field \"" + fieldAt->name + "\"";
        throw Error("{}: {}", where, e.what());
    }
    // Now that every field is set, the active roots are switched on in file order. Both root lists
    // were filled in the same order, so k names the same root in each.
    for (size_t k = 0; k < roots.size(); ++k)
    {
        if (plan.objects[plan.roots[k]].active)
            roots[k]->SetActive(true);
    }
    return roots;
}

std::vector<SceneObject*> SceneLoader::LoadScene(World& world, std::string_view text, std::string source,
                                                 AssetResolver* resolver)
{
    // Must come before the unload: if the text is bad, this throws while the current scene is
    // still in place.
    std::shared_ptr<const ScenePlan> plan = Read(text, source, resolver);
    world.UnloadScene();
    // The file's own name wins; otherwise the source's stem is used, so "levels/cave.json" becomes
    // "cave".
    std::string name = plan->sceneName;
    if (name.empty())
        name = std::filesystem::path(source).stem().string();
    // Set before Build, so components that wake there already run under the new scene name.
    world.SetActiveSceneName(name);
    return Build(*plan, world);
}

// The world is checked before the file is opened, and the full path serves as the source named in
// errors.
std::vector<SceneObject*> LoadSceneFile(const std::filesystem::path& path, AssetResolver* resolver)
{
    World* world = World::Current();
    if (!world)
        throw Error("scene file \"{}\": no world to load it into", path.string());
    return SceneLoader::LoadScene(*world, ReadWholeFile(path), path.string(), resolver);
}

// Reads and checks the text but creates nothing in a world. Exactly one root is required, since
// instantiating a template returns a single object; zero roots fail as well as two.
std::unique_ptr<Template> LoadTemplate(std::string_view text, std::string name, AssetResolver* resolver)
{
    std::shared_ptr<const ScenePlan> plan = SceneLoader::Read(text, name, resolver);
    if (plan->roots.size() != 1)
        throw Error("scene file \"{}\": a template has exactly one root object, this file has {}", name,
                    plan->roots.size());
    // The name is moved only here, after its last use in the error above. The template shares
    // ownership of the plan.
    return std::make_unique<Template>(std::move(name), std::move(plan));
}

std::unique_ptr<Template> LoadTemplateFile(const std::filesystem::path& path, AssetResolver* resolver)
{
    std::string text = ReadWholeFile(path);
    // Loaded under the full path, so that read errors and the plan's own source name the whole
    // file.
    std::unique_ptr<Template> t = LoadTemplate(text, path.string(), resolver);
    // Only the template's name is shortened: "props/door.json" becomes "door", while later build
    // errors still give the full path.
    t->SetName(path.stem().string());
    return t;
}

} // namespace engine
