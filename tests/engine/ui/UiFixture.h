// A world with an overlay canvas over the default 1280 x 720 screen, and helpers to put UI elements
// on it and to play a scripted input feed.
#pragma once

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::testing
{

class UiFixture : public ::testing::Test
{
protected:
    UiFixture()
    {
        Input::Reset();
        canvasObject = w.Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvas->UpdateScreenRect();
    }
    ~UiFixture() override { Input::Reset(); }

    // An element centred on its anchor point at `pos` with the given size; with a graphic when asked.
    SceneObject* Element(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size,
                         bool graphic = true)
    {
        SceneObject* o = w.Create(name, parent ? parent->GetTransform() : nullptr);
        auto* r = RectTransform::Ensure(o);
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(pos);
        if (graphic)
            o->AddComponent<Graphic>();
        return o;
    }

    void Feed(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(w->GetSystem<InputSystem>().LoadFeedText(text, error)) << error;
    }

    TestWorld w;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace engine::testing
