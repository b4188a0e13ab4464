// The numbers that pop up over characters when they are hit, and the combo counter: a component on
// a UI panel that projects a world position through the battle camera into its own rectangle
// (through the UI camera), takes the next item of the kind from that kind's pool, shows the number
// for 0.6 seconds drifting sideways, and hides the combo widgets a few seconds after the last combo.
#pragma once

#include "engine/scene/Handle.h"
#include "scene/GBehaviour.h"

#include <string>
#include <vector>

namespace engine
{
class ClipAnimation;
class Image;
class SceneObject;
class Sprite;
class Text;
class Transform;
} // namespace engine

namespace game
{

class GDamageTextPanel : public GBehaviour
{
public:
    // One number on screen: its object, the pop-up clip of its child "Anim", the text of
    // "Anim/Font", the seconds it has left (0: not showing) and its drift per frame.
    class DamageItem
    {
    public:
        engine::Handle<engine::SceneObject> gameObject;
        engine::Handle<engine::Transform> transform;
        engine::Handle<engine::ClipAnimation> anim;
        engine::Handle<engine::Text> text;
        float showTime = 0.0f;
        float xMove = 0.0f;
    };

    static constexpr float SHOW_SECONDS = 0.6f;
    static constexpr int BIG_DAMAGE = 123456; // shown as "m"

    std::vector<engine::Handle<engine::SceneObject>> items;
    std::vector<int> maxCount;
    engine::Handle<engine::SceneObject> comboNode;
    engine::Handle<engine::Text> comboText;
    engine::Handle<engine::ClipAnimation> comboTextAnim;
    engine::Handle<engine::Image> comboImage;
    std::vector<engine::Handle<engine::Sprite>> comboSprites;
    engine::Handle<engine::ClipAnimation> comboImageAnim;
    float comboShowTime = 3.0f;

    GDamageTextPanel();

    void Init(int index, int count);
    void Play(int index, float worldX, float worldY, float worldZ, int damage, float xMove);
    void Combo(int count, int imageIdx);
    void Dispose() override;

    // The text an item shows for `damage`.
    static std::string DamageText(int damage);

    // For tests and tools: the pool of a kind, and the combo state.
    const std::vector<DamageItem>* Pool(int index) const;
    bool ComboShown() const { return m_CurShowTime < comboShowTime; }
    int CurrentImageIndex() const { return m_CurImageIndex; }

    // Creation step (replaces the base one; no onAwake).
    void Awake() override;
    // Per-frame step (replaces the base one; no onUpdate).
    void Update() override;

private:
    DamageItem CreateItem(int index, bool init);
    void ShowCombo();

    float m_CurShowTime = 0.0f;
    int m_ComboCount = -1;
    int m_CurImageIndex = -1;
    int m_NextImageIndex = -1;
    std::vector<std::vector<DamageItem>> m_AllList;
    std::vector<int> m_CurPos;
};

} // namespace game
