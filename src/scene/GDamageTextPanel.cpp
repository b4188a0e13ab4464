/*
 * Turns reported hits and combos into reused UI objects, with one pool and one cursor per kind of
 * number. Awake sizes both lists, Init can fill a pool ahead of time, and Play arms the item at
 * the cursor by giving it a show time, after which Update moves or hides it. Combo only stores a
 * request, which the next Update hands to ShowCombo. The kind index addresses items, maxCount,
 * m_AllList and m_CurPos alike, so their order must match.
 */
#include "scene/GDamageTextPanel.h"

#include "engine/anim/ClipAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/serial/Instantiate.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/CameraLinks.h"

namespace game
{

namespace
{
// Restarts a clip component: stopped if it plays, then played from the start.
void Restart(engine::ClipAnimation* anim)
{
    // Items and combo widgets without a clip pass null here and simply go without the animation.
    if (!anim)
        return;
    if (anim->isPlaying())
        anim->Stop();
    anim->Play();
}
} // namespace

GDamageTextPanel::GDamageTextPanel()
{
    m_AllList.reserve(2);
}

std::string GDamageTextPanel::DamageText(int damage)
{
    // Only the exact value is replaced: 123456 gives "m", while 123457 gives "123457".
    return damage == BIG_DAMAGE ? std::string("m") : std::to_string(damage);
}

void GDamageTextPanel::Awake()
{
    if (items.empty())
        engine::Log::Error("can't find text item.");
    if (items.size() != maxCount.size())
        engine::Log::Error("count don't match item.");
    // The shorter list decides, so a kind has both a template and a limit: 3 items with 2 limits
    // make 2 pools, and index 2 is then refused.
    const size_t kinds = std::min(items.size(), maxCount.size());
    // Pools grow on demand up to their limit: the limit comes from content and may be anything.
    m_AllList.resize(kinds);
    // Starting at the full show time makes the combo count as already expired, so Update does not
    // try to hide the node.
    m_CurShowTime = comboShowTime;
    m_CurPos.assign(kinds, 0);
}

const std::vector<GDamageTextPanel::DamageItem>* GDamageTextPanel::Pool(int index) const
{
    return index >= 0 && size_t(index) < m_AllList.size() ? &m_AllList[size_t(index)] : nullptr;
}

// Callers store the result even when the template is gone or gives no copy; the empty item keeps
// its slot, and Play gives up on it later. The child clip and text are optional, as their handles
// are tested on use.
GDamageTextPanel::DamageItem GDamageTextPanel::CreateItem(int index, bool init)
{
    DamageItem item;
    engine::SceneObject* original = items[size_t(index)].Get();
    if (!original)
        return item;
    engine::SceneObject* object = engine::Instantiate(*original);
    if (!object)
        return item;
    item.gameObject = engine::Handle<engine::SceneObject>(object);
    item.transform = engine::Handle<engine::Transform>(object->GetTransform());
    if (engine::Transform* anim = object->GetTransform()->Find("Anim"))
        item.anim = engine::Handle<engine::ClipAnimation>(
            anim->GetSceneObject()->GetComponent<engine::ClipAnimation>());
    if (engine::Transform* font = object->GetTransform()->Find("Anim/Font"))
        item.text = engine::Handle<engine::Text>(font->GetSceneObject()->GetComponent<engine::Text>());
    // The item is not in the pool yet, so the current size is the index it will get: the first is
    // named "0".
    object->SetName(std::to_string(m_AllList[size_t(index)].size()));
    object->GetTransform()->SetParent(GetTransform(), false);
    if (init)
        object->SetActive(false);
    return item;
}

// Fills all or nothing: with a limit of 5 and 3 items present, a count of 3 would make 6 and adds
// none, while 2 is accepted. The cursor stays put, so Play uses the prepared items before it
// creates more.
void GDamageTextPanel::Init(int index, int count)
{
    if (index < 0 || size_t(index) >= maxCount.size() || size_t(index) >= m_AllList.size())
        return;
    auto& pool = m_AllList[size_t(index)];
    if (count < 0 || pool.size() + size_t(count) > size_t(std::max(0, maxCount[size_t(index)])))
        return;
    for (int i = 0; i < count; ++i)
        pool.push_back(CreateItem(index, true));
}

void GDamageTextPanel::Play(int index, float worldX, float worldY, float worldZ, int damage, float xMove)
{
    if (index < 0 || size_t(index) >= maxCount.size() || size_t(index) >= m_AllList.size())
        return;
    auto& pool = m_AllList[size_t(index)];
    int& pos = m_CurPos[size_t(index)];
    // The cursor walks the pool as a ring that grows only at its end. With a limit of 2, the first
    // two calls create items 0 and 1; the third finds the pool full and returns to item 0, cutting
    // its number short if it still shows.
    if (size_t(pos) >= pool.size())
    {
        if (pool.size() < size_t(std::max(0, maxCount[size_t(index)])))
            pool.push_back(CreateItem(index, false));
        else
            pos = 0;
    }
    if (size_t(pos) >= pool.size())
        return; // a limit of 0
    // Taken only after the growth above, since push_back may move the items and leave an earlier
    // reference dangling.
    DamageItem& item = pool[size_t(pos)];
    ++pos;

    // World -> screen through the battle camera, screen -> the panel's rectangle through the UI
    // camera (none: a screen-space overlay).
    engine::Vector2 local(0.0f);
    // Without a battle camera or a rectangle, local stays (0, 0) and the number still plays there.
    if (engine::Camera* battle = BattleCamera())
    {
        const engine::Vector3 screen = battle->WorldToScreenPoint(engine::Vector3(worldX, worldY, worldZ));
        if (const engine::RectTransform* rect = engine::RectTransform::Of(GetTransform()))
            engine::RectConversions::ScreenPointToRectangle(rect, engine::Vector2(screen.x, screen.y),
                                                            UiCamera(), local);
    }
    engine::Transform* t = item.transform.Get();
    engine::SceneObject* object = item.gameObject.Get();
    // The cursor has already moved on, so a destroyed item costs one number and the next call
    // tries the next slot.
    if (!t || !object)
        return;
    t->SetLocalPosition(engine::Vector3(local.x, local.y, 0.0f));
    object->SetActive(true);
    if (engine::Text* text = item.text.Get())
        text->SetText(DamageText(damage));
    item.xMove = xMove;
    Restart(item.anim.Get());
    // The non-zero time is what makes Update process the item; a reused item gets its full time
    // again.
    item.showTime = SHOW_SECONDS;
}

// Calls between two updates overwrite each other, so the last count wins, and a count below 1
// shows nothing. An image number out of range keeps the earlier choice.
void GDamageTextPanel::Combo(int count, int imageIdx)
{
    m_ComboCount = count;
    if (imageIdx >= 0 && size_t(imageIdx) < comboSprites.size())
        m_NextImageIndex = imageIdx;
}

void GDamageTextPanel::Update()
{
    const float dt = engine::Time::delta;
    for (auto& pool : m_AllList)
        for (DamageItem& item : pool)
        {
            if (item.showTime == 0.0f)
                continue;
            item.showTime -= dt;
            if (item.showTime < 0.0f)
            {
                item.showTime = 0.0f;
                if (engine::SceneObject* o = item.gameObject.Get())
                    o->SetActive(false);
            }
            else if (engine::Transform* t = item.transform.Get())
            {
                // The drift is per frame, not per second.
                engine::Vector3 p = t->GetLocalPosition();
                p.x += item.xMove;
                t->SetLocalPosition(p);
            }
        }
    // Runs before the timer below, so a combo arriving just as the old one would expire restarts
    // the time and the node stays on.
    if (m_ComboCount >= 1)
        ShowCombo();
    if (m_CurShowTime < comboShowTime)
    {
        m_CurShowTime += dt;
        if (m_CurShowTime >= comboShowTime)
            if (engine::SceneObject* node = comboNode.Get())
                node->SetActive(false);
    }
}

void GDamageTextPanel::ShowCombo()
{
    // Must be tested before the reset below: the node is switched on only when the former combo
    // has run out, and a quick follow-up merely restarts the time.
    if (m_CurShowTime >= comboShowTime)
        if (engine::SceneObject* node = comboNode.Get())
            node->SetActive(true);
    m_CurShowTime = 0.0f;
    if (engine::Text* text = comboText.Get())
        text->SetText(std::to_string(m_ComboCount));
    Restart(comboTextAnim.Get());
    // Consumes the request; otherwise Update would restart the text clip every frame.
    m_ComboCount = -1;
    // The pictures may have changed since Combo checked the number (a script set a shorter list).
    const bool pictureExists = m_NextImageIndex >= 0 && size_t(m_NextImageIndex) < comboSprites.size();
    // Repeated combos with the same picture replay the text clip alone.
    if (m_NextImageIndex != m_CurImageIndex && pictureExists)
    {
        if (engine::Image* image = comboImage.Get())
        {
            image->SetSprite(comboSprites[size_t(m_NextImageIndex)].Get());
            image->SetNativeSize();
        }
        Restart(comboImageAnim.Get());
        m_CurImageIndex = m_NextImageIndex;
    }
}

// The object lives until the end of the frame, so late calls can still arrive: with the pools
// emptied, Init and Play return at their range checks and Pool gives null.
void GDamageTextPanel::Dispose()
{
    GBehaviour::Dispose();
    // The item objects are the panel's children and go with it.
    m_AllList.clear();
    m_CurPos.clear();
}

TESSARY_REFLECT(GDamageTextPanel)
{
    using namespace engine::reflect;
    Register<GDamageTextPanel>("GDamageTextPanel")
        .Base<GBehaviour>()
        .Field("items", &GDamageTextPanel::items)
        .Field("maxCount", &GDamageTextPanel::maxCount)
        .Field("comboNode", &GDamageTextPanel::comboNode)
        .Field("comboText", &GDamageTextPanel::comboText)
        .Field("comboTextAnim", &GDamageTextPanel::comboTextAnim)
        .Field("comboImage", &GDamageTextPanel::comboImage)
        .Field("comboSprites", &GDamageTextPanel::comboSprites)
        .Field("comboImageAnim", &GDamageTextPanel::comboImageAnim)
        .Field("comboShowTime", &GDamageTextPanel::comboShowTime)
        .Method("Init", &GDamageTextPanel::Init)
        .Method("Play", &GDamageTextPanel::Play)
        .Method("Combo", &GDamageTextPanel::Combo);
}

} // namespace game
