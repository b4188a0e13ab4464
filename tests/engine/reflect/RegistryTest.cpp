/*
 * Tests runtime reflection: C++ classes are registered once, found by name or by type, and then
 * used through type-erased pointers. The types at the top are samples, the TESSARY_REFLECT blocks
 * describe them, and the tests look up their fields, methods and constants. Calls are checked in
 * three forms: invoke with an array of argument pointers, typedCall with slots, and a leaf thunk
 * with flattened floats. A member found through a derived class still belongs to its owner, and in
 * the field tests that owner's Self supplies the pointer the accessors take.
 */
#include "engine/reflect/Registry.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

#include <gtest/gtest.h>

namespace
{
using namespace engine;
using namespace engine::reflect;

// The values are 1 and 7 rather than 0 and 1, so a lookup that mistook a value for an index would
// fail.
enum class Mode : uint8_t
{
    Follow = 1,
    Free = 7
};
// Deliberately not registered: the registry must still describe its type, including the sign, but
// with an empty list of values.
enum class Unnamed : int16_t
{
    A = -3
};

// A plain struct with no Object base, which the registry classifies as a Record. Percent isn't
// registered.
struct Progress
{
    std::string notice;
    float progress = 0;
    int Percent() const { return int(progress * 100); }
};

// Carries one sample of each member form under test: plain fields, a list, a handle, an enum, a
// nested record, properties, out-parameters, overloads and statics.
class Walker : public Object
{
public:
    int speed = 3;
    std::vector<int> path;
    Handle<Walker> target;
    Mode mode = Mode::Follow;
    Progress last;
    virtual int Kind() const { return 1; }
    bool IsMoving() const { return speed > 0; }
    float GetScale() const { return m_Scale; }
    void SetScale(float s) { m_Scale = s; }
    // Three reference parameters and no return value. The registry treats them as outputs, so a
    // caller supplies no inputs.
    void GetPosition(float& x, float& y, float& z) const { x = 1, y = 2, z = 3; }
    Vector3 Offset(const Vector3& v, float k) const { return v * k; }
    int Foo(int a) { return a + 1; }
    int Foo(const std::string& s) { return int(s.size()); }
    static int Count() { return 42; }
    static inline bool initialize = false;

private:
    float m_Scale = 1;
};

class Runner : public Walker
{
public:
    int Kind() const override { return 2; }
    double stamina = 0.5;
};

// Has no data and one static function, so it is classified as Static. The two parameters use
// different text types on purpose, as each needs its own handling in a type-erased call.
struct Tools
{
    static std::string Join(std::string_view a, const char* b) { return std::string(a) + b; }
};

// Derived class first: registration order across files must not matter.
TESSARY_REFLECT(Runner)
{
    Register<Runner>("TestRunner").Base<Walker>().Field("stamina", &Runner::stamina);
}

TESSARY_REFLECT(Walker)
{
    // Fields without an access argument are open to both scenes and scripts; path is limited to
    // scenes and last to reading by scripts. A property with no setter, such as isMoving, can't be
    // set. The casts on Foo are required because the name alone doesn't say which overload is
    // meant, and the order of those two lines is the order in which FindOverloads returns them.
    Register<Walker>("TestWalker")
        .Doc("walks")
        .Field("speed", &Walker::speed)
        .Field("path", &Walker::path, Access::Scene)
        .Field("target", &Walker::target)
        .Field("mode", &Walker::mode)
        .Field("last", &Walker::last, Access::ScriptRead)
        .Property("isMoving", &Walker::IsMoving)
        .Property("scale", &Walker::GetScale, &Walker::SetScale)
        .Method("GetPosition", &Walker::GetPosition, Call::Leaf)
        .Method("Offset", &Walker::Offset, {"v", "k"}, Call::Leaf)
        .Method("Foo", static_cast<int (Walker::*)(int)>(&Walker::Foo))
        .Method("Foo", static_cast<int (Walker::*)(const std::string&)>(&Walker::Foo))
        .StaticMethod("Count", &Walker::Count)
        // One name for two parameters: a registration fault, reported, and no names are kept.
        .Method("Offset2", &Walker::Offset, {"v"})
        .StaticField("initialize", &Walker::initialize)
        .Enum<Mode>("MODE", {{"FOLLOW", Mode::Follow}, {"FREE", Mode::Free}})
        .Constant("ROOT_COUNT", 5)
        .Constant("LABEL", "root")
        .Constant("ON", true);
}

TESSARY_REFLECT(Progress)
{
    Register<Progress>("TestProgress")
        .Field("notice", &Progress::notice)
        .Field("progress", &Progress::progress);
}

TESSARY_REFLECT(Tools)
{
    Register<Tools>("TestTools").StaticMethod("Join", &Tools::Join);
}

TEST(Registry, ClassesKindsAndLookups)
{
    const ClassInfo* walker = FindClass("TestWalker");
    const ClassInfo* runner = FindClass("TestRunner");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(runner, nullptr);
    // Lookup by name and by type give the same pointer, so classes can be compared by address.
    EXPECT_EQ(walker, ClassOf<Walker>());
    EXPECT_EQ(runner->base, walker);
    EXPECT_TRUE(runner->IsA(walker));
    EXPECT_FALSE(walker->IsA(runner));
    EXPECT_EQ(walker->kind, ClassKind::Object);
    EXPECT_EQ(FindClass("TestProgress")->kind, ClassKind::Record);
    EXPECT_EQ(FindClass("TestTools")->kind, ClassKind::Static);
    EXPECT_EQ(walker->doc, "walks");

    Runner r;
    // typeid on a dereferenced base pointer gives the dynamic type, so Runner is found although
    // the static type is Object.
    Object* asObject = &r;
    EXPECT_EQ(FindClassByType(typeid(*asObject)), runner);
    EXPECT_EQ(DynamicClassOf(asObject), runner);
    // The template argument is spelled out because a bare nullptr has no type to deduce it from. A
    // null object has no class.
    EXPECT_EQ(DynamicClassOf<Object>(nullptr), nullptr);
    ASSERT_NE(runner->create, nullptr);
    // create returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<Object> made(runner->create());
    EXPECT_EQ(FindClassByType(typeid(*made)), runner);

    // The search continues into base classes, and owner names the class that declared the member,
    // not the one that was asked.
    EXPECT_EQ(runner->FindField("speed")->owner, walker);
    EXPECT_EQ(runner->FindMethod("Foo")->owner, walker);
    EXPECT_EQ(runner->FindOverloads("Foo").size(), 2u);
    EXPECT_EQ(runner->FindField("nothing"), nullptr);
    EXPECT_EQ(FindClass("Nothing"), nullptr);
}

TEST(Registry, FieldsReadAndWriteThroughTypeErasure)
{
    Runner r;
    const ClassInfo* runner = ClassOf<Runner>();

    const FieldInfo* speed = runner->FindField("speed");
    EXPECT_EQ(speed->type->kind, TypeKind::Int);
    EXPECT_EQ(speed->access, Access::All);
    // Value holds storage of the field's type. Get copies the field into it and Set copies it
    // back, so r.speed stays 3 until the Set call, even after WriteInt has put 9 in v.
    Value v(speed->type);
    speed->Get(speed->owner->Self(&r), v.Ptr());
    EXPECT_EQ(ReadInt(*v.Type(), v.Ptr()), 3);
    WriteInt(*v.Type(), v.Ptr(), 9);
    speed->Set(speed->owner->Self(&r), v.Ptr());
    EXPECT_EQ(r.speed, 9);

    const FieldInfo* path = runner->FindField("path");
    EXPECT_TRUE(path->InScene());
    EXPECT_FALSE(path->ScriptReadable());
    EXPECT_EQ(path->type->kind, TypeKind::List);
    EXPECT_EQ(path->type->element->kind, TypeKind::Int);
    Value list(path->type);
    // Resizing gives two zero elements and only index 1 is written, so the path becomes {0, 5}.
    path->type->listResize(list.Ptr(), 2);
    WriteInt(*path->type->element, path->type->listAt(list.Ptr(), 1), 5);
    path->Set(path->owner->Self(&r), list.Ptr());
    EXPECT_EQ(r.path, (std::vector<int>{0, 5}));

    const FieldInfo* target = runner->FindField("target");
    EXPECT_EQ(target->type->kind, TypeKind::Object);
    EXPECT_TRUE(target->type->isHandle);
    EXPECT_EQ(target->type->cls, ClassOf<Walker>());
    Value t(target->type);
    // objectSet stores an object pointer in the erased handle, so the caller needn't know that the
    // field is a Handle<Walker>.
    target->type->objectSet(t.Ptr(), &r);
    target->Set(target->owner->Self(&r), t.Ptr());
    EXPECT_EQ(r.target.Get(), &r);

    const FieldInfo* mode = runner->FindField("mode");
    ASSERT_EQ(mode->type->kind, TypeKind::Enum);
    EXPECT_EQ(mode->type->enumInfo->name, "MODE");
    // The enum is searched both ways: the name FREE gives 7, and the value 1 gives FOLLOW.
    int64_t free = 0;
    EXPECT_TRUE(mode->type->enumInfo->ValueOf("FREE", free));
    EXPECT_EQ(free, 7);
    EXPECT_EQ(*mode->type->enumInfo->NameOf(1), "FOLLOW");
    EXPECT_TRUE(TypeOf<Unnamed>()->enumInfo->values.empty());
    EXPECT_TRUE(TypeOf<Unnamed>()->isSigned);

    const FieldInfo* last = runner->FindField("last");
    EXPECT_EQ(last->type->kind, TypeKind::Record);
    EXPECT_EQ(last->type->cls, ClassOf<Progress>());
    EXPECT_FALSE(last->ScriptWritable());

    const FieldInfo* scale = runner->FindField("scale");
    EXPECT_TRUE(scale->isProperty);
    EXPECT_TRUE(scale->ScriptWritable());
    EXPECT_FALSE(scale->InScene());
    // A property takes the same kind of pointer as a field, here to a float, and passes the value
    // through SetScale. The pointer is untyped, so the caller must match the property's type
    // exactly.
    float s = 4;
    scale->Set(scale->owner->Self(&r), &s);
    EXPECT_EQ(r.GetScale(), 4);
    EXPECT_FALSE(runner->FindField("isMoving")->CanSet());

    const FieldInfo* init = runner->FindField("initialize");
    EXPECT_TRUE(init->isStatic);
    bool on = true;
    // A static field has no receiver, so the object pointer is null.
    init->Set(nullptr, &on);
    EXPECT_TRUE(Walker::initialize);
    // The variable outlives the test, so its starting value is put back.
    Walker::initialize = false;
}

TEST(Registry, MethodsInvokeWithOutParametersAndOverloads)
{
    Walker w;
    const ClassInfo* walker = ClassOf<Walker>();
    const MethodInfo* pos = walker->FindMethod("GetPosition");
    ASSERT_EQ(pos->params.size(), 3u);
    EXPECT_TRUE(pos->params[0].out);
    // Out-parameters are listed in params but don't count as inputs.
    EXPECT_EQ(pos->InCount(), 0u);
    float x = 0, y = 0, z = 0;
    // One pointer per parameter, in order. For an out-parameter it is where the result goes: 1, 2
    // and 3 here, which sum to 6. The last argument of invoke is the place for a return value,
    // null for a void method.
    void* args[] = {&x, &y, &z};
    pos->invoke(*pos, walker->Self(&w), args, nullptr);
    EXPECT_EQ(x + y + z, 6);

    auto foos = walker->FindOverloads("Foo");
    ASSERT_EQ(foos.size(), 2u);
    // Overloads come back in registration order, so index 1 is the one taking a string.
    EXPECT_EQ(foos[0]->params[0].type->kind, TypeKind::Int);
    EXPECT_EQ(foos[1]->params[0].type->kind, TypeKind::String);
    std::string text = "abcd";
    int result = 0;
    void* sargs[] = {&text};
    foos[1]->invoke(*foos[1], walker->Self(&w), sargs, &result);
    EXPECT_EQ(result, 4);

    const MethodInfo* join = FindClass("TestTools")->FindMethod("Join");
    EXPECT_TRUE(join->isStatic);
    std::string_view a = "ab";
    const char* b = "cd";
    std::string joined;
    // Each pointer must lead to a variable of exactly the parameter's type. For const char* that
    // means the address of the pointer, not the characters themselves, because nothing is
    // converted on the way.
    void* jargs[] = {&a, &b};
    join->invoke(*join, nullptr, jargs, &joined);
    EXPECT_EQ(joined, "abcd");

    const ClassInfo* cls = ClassOf<Walker>();
    // Constants are kept in a variant: the int 5 is widened to int64_t and the literal becomes a
    // std::string. std::get throws if another alternative is held.
    EXPECT_EQ(std::get<int64_t>(cls->FindConstant("ROOT_COUNT")->value), 5);
    EXPECT_EQ(std::get<std::string>(cls->FindConstant("LABEL")->value), "root");
    EXPECT_EQ(std::get<bool>(cls->FindConstant("ON")->value), true);
}

// The typed call: numbers, floats and argument texts in the slots themselves, other kinds in the
// caller's constructed values, out-parameters written back into their slots.
TEST(Registry, TypedCallsGoThroughSlots)
{
    Walker w;
    const ClassInfo* walker = ClassOf<Walker>();
    const MethodInfo* pos = walker->FindMethod("GetPosition");
    ASSERT_NE(pos->typedCall, nullptr);
    EXPECT_EQ(pos->flatResults, 3);
    // Slot 0 is for the return value and the parameters start at slot 1, so three parameters need
    // four slots. GetPosition returns nothing and fills slots 1 to 3.
    CallSlot slots[4] = {};
    pos->typedCall(*pos, &w, slots);
    EXPECT_EQ(slots[1].number + slots[2].number + slots[3].number, 6);

    const MethodInfo* offset = walker->FindMethod("Offset");
    EXPECT_EQ(offset->params[0].form, SlotForm::Floats);
    EXPECT_EQ(offset->resultForm, SlotForm::Floats);
    CallSlot vk[3] = {};
    // A vector fits in a single slot as three floats. Scaling (1, 2, 3) by 2 gives (2, 4, 6),
    // which sums to 12.
    vk[1].floats[0] = 1, vk[1].floats[1] = 2, vk[1].floats[2] = 3;
    vk[2].number = 2;
    offset->typedCall(*offset, &w, vk);
    EXPECT_EQ(vk[0].floats[0] + vk[0].floats[1] + vk[0].floats[2], 12);

    const MethodInfo* foo = walker->FindOverloads("Foo")[1];
    EXPECT_EQ(foo->params[0].form, SlotForm::Text);
    CallSlot text[2] = {};
    text[1].text.data = "abcd";
    // The size is one less than the literal's length, so the expected 3 proves that the size is
    // obeyed.
    text[1].text.size = 3;
    foo->typedCall(*foo, &w, text);
    EXPECT_EQ(text[0].number, 3) << "a text slot is its view, not up to a terminator";

    const MethodInfo* join = FindClass("TestTools")->FindMethod("Join");
    EXPECT_EQ(join->resultForm, SlotForm::Value);
    std::string joined;
    CallSlot jslots[3] = {};
    // A string result doesn't fit in a slot, so slot 0 points to a string the caller has already
    // constructed.
    jslots[0].value = &joined;
    jslots[1].text = {"ab", 2};
    jslots[2].text = {"cd", 2};
    join->typedCall(*join, nullptr, jslots);
    EXPECT_EQ(joined, "abcd");
}

TEST(Registry, ParameterNamesAreKeptWhenOneIsGivenForEach)
{
    const ClassInfo* walker = ClassOf<Walker>();
    const MethodInfo* offset = walker->FindMethod("Offset");
    EXPECT_EQ(offset->params[0].name, "v");
    EXPECT_EQ(offset->params[1].name, "k");
    const MethodInfo* wrong = walker->FindMethod("Offset2");
    // Two parameters but one name: even the first name is dropped, so names are never partly
    // assigned.
    EXPECT_EQ(wrong->params[0].name, "");
    EXPECT_EQ(walker->FindMethod("GetPosition")->params[0].name, "") << "unnamed registrations stay unnamed";
}

// The leaf thunk resolves its receiver from the payload itself and reports failures as a status.
TEST(Registry, LeafThunkFlattensVectorsAndReportsStatus)
{
    Walker w;
    const MethodInfo* offset = ClassOf<Walker>()->FindMethod("Offset");
    ASSERT_TRUE(offset->HasLeaf());
    // The vector is split into three floats and k follows, making four arguments; the returned
    // vector gives three results.
    EXPECT_EQ(offset->leaf.args.size(), 4u);
    EXPECT_EQ(offset->leaf.results.size(), 3u);
    using Fn = int32_t (*)(const MethodInfo*, void*, float, float, float, float, double*, const char**);
    // The thunk is stored without its type, so this signature must match the flattened form
    // exactly: method, receiver payload, four floats, then the arrays for numbers and strings.
    // Calling through a different function type is undefined behaviour.
    auto fn = reinterpret_cast<Fn>(offset->leaf.thunk);
    double out[3] = {};
    const char* sout[3] = {};
    // The payload names its object by handle slot and generation instead of by address, which is
    // how the thunk can tell a live object from a destroyed one.
    ObjectPayload payload{OBJECT_MAGIC, w.HandleSlot(), w.HandleGeneration(), ClassOf<Walker>()};
    EXPECT_EQ(fn(offset, &payload, 1, 2, 3, 2, out, sout), 0);
    // (1, 2, 3) times 2 is (2, 4, 6), returned as doubles.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 6);
    ObjectPayload stale = payload;
    // The slot is still in use, but the generation no longer matches, so the thunk answers as for
    // an object that is gone.
    stale.generation += 1;
    EXPECT_EQ(fn(offset, &stale, 1, 2, 3, 2, out, sout), int32_t(LeafStatus::Destroyed));
    // The handle is live, but Progress is unrelated to Walker. A null payload gets the same
    // status.
    ObjectPayload other{OBJECT_MAGIC, w.HandleSlot(), w.HandleGeneration(), ClassOf<Progress>()};
    EXPECT_EQ(fn(offset, &other, 1, 2, 3, 2, out, sout), int32_t(LeafStatus::WrongSelf));
    EXPECT_EQ(fn(offset, nullptr, 1, 2, 3, 2, out, sout), int32_t(LeafStatus::WrongSelf));
}

} // namespace
