/*
 * Turns an action's type, text and target into one effect when the cutscene clock reaches it. Play
 * marks the action as fired, trims its text and goes through two switches: the first serves the
 * messages and the time scale, which need no target, and the second acts on the target object.
 * Only PlayCurve has work left after that: Play keeps the FollowCurve it found, and UpdateAction
 * hands it the time since startTime in later frames.
 */
#include "cutscene/CutsceneAction.h"

#include "cutscene/Cutscene.h"
#include "cutscene/FollowCurve.h"
#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/ClipAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "lua/Args.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace game
{

namespace
{
std::string Trim(const std::string& text)
{
    constexpr const char* BLANKS = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(BLANKS);
    // Blank text ends here, which keeps npos out of the length sum below. For " 3 " the first and
    // last kept characters are both at 1, so the length is 1 - 1 + 1 = 1 and the result is "3".
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// A leading '+' is allowed as well as '-'; the number must fill the whole text.
std::string_view Unsigned(std::string_view text)
{
    // std::from_chars takes no leading '+', so "+5" is cut to "5". "+-5" stays whole and fails to
    // parse, where cutting it would give -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

// "12" passes; "12a" fails because end stops before the 'a', and a number too large for an int
// fails through ec. `out` may be written even on false, so callers use it only on true.
bool ParseWhole(std::string_view text, int& out)
{
    text = Unsigned(text);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Numbers always read with "." as the decimal separator, whatever the machine's locale says: the
// texts come from scene data, which must mean the same everywhere.
bool ParseDecimal(std::string_view text, float& out)
{
    text = Unsigned(text);
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    // from_chars also reads "inf" and "nan"; isfinite turns them away so that neither can become
    // the time scale.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(out);
}

// Uses the enum names registered below. A value that has no name there gives "unknown", so a log
// message can still be written.
const char* TypeName(CutsceneActionType type)
{
    const engine::reflect::EnumInfo* info = engine::reflect::EnumOf<CutsceneActionType>();
    const std::string* name = info->NameOf(int64_t(type));
    return name ? name->c_str() : "unknown";
}
} // namespace

FollowCurve* CutsceneAction::GetFollowCurve() const
{
    return m_FollowCurve.Get();
}

// Orders by start time alone: 1.5 against 2 gives -1, and equal times give 0 whatever the other
// fields hold.
int CutsceneAction::CompareTo(const CutsceneAction& other) const
{
    if (startTime > other.startTime)
        return 1;
    if (startTime < other.startTime)
        return -1;
    return 0;
}

bool CutsceneAction::Play()
{
    // Set before anything can fail, so an action with a missing target or a bad text is not fired
    // again until Cutscene::Reset clears the flag.
    playing = true;
    param = Trim(param);

    switch (actionType)
    {
    case CutsceneActionType::SendMsg:
    {
        // The send comes last and no member is read after it, since a script it reaches may change
        // the list that holds this action.
        lua::Args args;
        args.Add(param);
        Cutscene::SendToScripts(args);
        return true;
    }
    case CutsceneActionType::ShowTalk:
    case CutsceneActionType::PlaySound:
    {
        lua::Args args;
        args.Add(
            std::string(actionType == CutsceneActionType::ShowTalk ? "CUTSCENE_TALK" : "CUTSCENE_SOUND"));
        args.Add(param);
        Cutscene::SendToScripts(args);
        return true;
    }
    case CutsceneActionType::TimeScale:
    {
        float scale = 0.0f;
        // A text that is not a finite number leaves the scale as it is. Cutscene::Stop later puts
        // back the scale that Cutscene::Play saved.
        if (ParseDecimal(param, scale))
            engine::Time::SetScale(scale);
        return true;
    }
    case CutsceneActionType::PlayCurve:
    case CutsceneActionType::PlayAnimator:
    case CutsceneActionType::SetSubAnim:
    case CutsceneActionType::PlayAnimation:
    case CutsceneActionType::HideTarget:
    case CutsceneActionType::ShowTarget:
        break;
    // A value outside the enum counts as fired and does nothing.
    default:
        return true;
    }

    engine::SceneObject* object = target.Get();
    if (!object)
    {
        engine::Log::Error("Cutscene action \"{}\" ({}) has no target", name, TypeName(actionType));
        return true;
    }
    switch (actionType)
    {
    case CutsceneActionType::PlayCurve:
    {
        m_FollowCurve = object->GetComponent<FollowCurve>();
        FollowCurve* follower = m_FollowCurve.Get();
        if (!follower)
            return true;
        int number = 0;
        if (!ParseWhole(param, number))
        {
            engine::Log::Error("Cutscene action \"{}\" (PlayCurve): \"{}\" is not a whole number", name,
                               param);
            return false;
        }
        // Texts count from 1 and curveConfigs from 0, so "1" plays entry 0. "0" becomes -1, which
        // FollowCurve::Play turns down with a warning while the action still counts as fired.
        follower->Play(number - 1);
        return true;
    }
    case CutsceneActionType::PlayAnimator:
    case CutsceneActionType::SetSubAnim:
    {
        auto* machine = object->GetComponent<engine::AnimationStateMachine>();
        int value = 0;
        // Without a state machine or a whole number the parameter keeps its value, and the actions
        // after this one go on.
        if (machine && ParseWhole(param, value))
            machine->SetInteger(actionType == CutsceneActionType::PlayAnimator ? "State" : "SubState", value);
        return true;
    }
    case CutsceneActionType::PlayAnimation:
        if (auto* animation = object->GetComponent<engine::ClipAnimation>())
            animation->Play();
        return true;
    case CutsceneActionType::HideTarget:
        object->SetActive(false);
        return true;
    case CutsceneActionType::ShowTarget:
        object->SetActive(true);
        return true;
    default:
        return true;
    }
}

void CutsceneAction::UpdateAction(float time)
{
    if (actionType != CutsceneActionType::PlayCurve)
        return;
    FollowCurve* follower = m_FollowCurve.Get();
    // With a start of 2 and a movement of 3 seconds, a clock of 4 passes 2 on, and from 5 the
    // actor is left alone. The duration is that of the movement FollowCurve::Play chose last.
    if (follower && time < startTime + follower->time)
        follower->UpdateCurve(time - startTime);
}

TESSARY_REFLECT(CutsceneAction)
{
    using namespace engine::reflect;
    using C = CutsceneAction;
    using T = CutsceneActionType;
    Register<CutsceneAction>("CutsceneAction")
        .Enum<T>("CutsceneActionType", {{"PlayCurve", T::PlayCurve},
                                        {"PlayAnimator", T::PlayAnimator},
                                        {"PlayAnimation", T::PlayAnimation},
                                        {"SendMsg", T::SendMsg},
                                        {"HideTarget", T::HideTarget},
                                        {"ShowTarget", T::ShowTarget},
                                        {"ShowTalk", T::ShowTalk},
                                        {"TimeScale", T::TimeScale},
                                        {"SetSubAnim", T::SetSubAnim},
                                        {"PlaySound", T::PlaySound}})
        .Field("name", &C::name)
        .Field("actionType", &C::actionType)
        .Field("param", &C::param)
        .Field("startTime", &C::startTime)
        .Field("target", &C::target)
        .Field("playing", &C::playing)
        .Method("CompareTo", &C::CompareTo, {"other"});
}

} // namespace game
