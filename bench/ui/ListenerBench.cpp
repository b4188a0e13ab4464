// 1,000 event listeners in a grid under a pointer that moves every frame: the event system's frame
// (ray-cast, enter and exit to the listeners) against a plain loop that finds the topmost
// rectangle under the pointer and notes when it changes. Runs alternate; the median of the pairs'
// ratios is printed.
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"
#include "ui/UIEventListener.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace engine;

namespace
{

constexpr int LISTENERS = 1000;
// Length of one run: 2,000 pointer positions per side, so each of the 21 pairs times 4,000 frames
// in total.
constexpr int FRAMES = 2000;
constexpr int PAIRS = 21;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Depends on the frame number alone, so both sides follow the same path in each run. The strides
// share no factor with the screen size, so x repeats after 1,280 frames and y after 720. Frame 35
// gives 1295 % 1280 = 15 and 805 % 720 = 85.
Vector2 PointerAt(int frame)
{
    return Vector2(float((frame * 37) % 1280), float((frame * 23) % 720));
}

struct ListenerScene
{
    World world;
    std::vector<RectTransform*> rects;
    ListenerScene()
    {
        Log::SetConsoleEnabled(false);
        // Must match the ranges PointerAt wraps at, or the pointer would leave the grid's screen.
        Screen::SetResolution(1280, 720);
        SceneObject* co = world.CreateObject("Canvas");
        co->AddComponent<Canvas>()->UpdateScreenRect();
        // 40 x 25 cells of 32 x 28 pixels with 2-pixel gaps.
        for (int i = 0; i < LISTENERS; ++i)
        {
            SceneObject* o = world.CreateObject("Icon", co->GetTransform());
            auto* r = RectTransform::Ensure(o);
            r->SetSizeDelta({30, 26});
            // Remainder picks the column, integer division the row: i = 999 is column 39, row 24,
            // at (624, 326).
            r->SetAnchoredPosition({-624.0f + float(i % 40) * 32.0f, -346.0f + float(i / 40) * 28.0f});
            o->AddComponent<Graphic>();
            game::UIEventListener::Get(o);
            rects.push_back(r);
        }
        // Keeps the new objects' first frame out of the timings.
        world.Step();
    }
};

} // namespace

int main()
{
    ListenerScene scene;
    EventSystem* es = EventSystem::Current();
    const ScreenView overlay = ScreenView::Overlay();
    int64_t changes = 0;
    auto routed = [&]
    {
        PointerSample sample;
        sample.hasPointer = true;
        for (int f = 0; f < FRAMES; ++f)
        {
            sample.position = PointerAt(f);
            // Called directly instead of through world.Step(), so the rest of a world frame is not
            // measured.
            es->pointerEvents().Process(sample);
        }
    };
    // Lives outside the lambda, so the hover carries over from one run to the next.
    RectTransform* previous = nullptr;
    auto plain = [&]
    {
        for (int f = 0; f < FRAMES; ++f)
        {
            const Vector2 p = PointerAt(f);
            RectTransform* top = nullptr;
            // No early exit: the last match wins, and each frame tests all 1,000 rectangles. In a
            // gap top stays null, which also counts as a change.
            for (RectTransform* r : scene.rects) // later siblings draw on top
                if (RectConversions::RectangleContainsScreenPoint(r, p, overlay))
                    top = r;
            if (top != previous)
            {
                ++changes;
                previous = top;
            }
        }
    };
    // One untimed run of each side; the plain one still adds to changes.
    routed();
    plain();
    std::vector<double> ratios;
    double routedTotal = 0, plainTotal = 0;
    for (int p = 0; p < PAIRS; ++p)
    {
        double a, b;
        if (p % 2 == 0)
        {
            double t0 = Now();
            routed();
            double t1 = Now();
            plain();
            double t2 = Now();
            // Whichever side ran first, a is routing and b the plain loop.
            a = t1 - t0, b = t2 - t1;
        }
        else
        {
            double t0 = Now();
            plain();
            double t1 = Now();
            routed();
            double t2 = Now();
            b = t1 - t0, a = t2 - t1;
        }
        ratios.push_back(a / b);
        routedTotal += a, plainTotal += b;
    }
    std::sort(ratios.begin(), ratios.end());
    // These are means over 42,000 frames, unlike the median ratio below.
    std::printf("per frame: event routing %.2f us, plain loop %.2f us (%lld hover changes)\n",
                1e6 * routedTotal / (PAIRS * FRAMES), 1e6 * plainTotal / (PAIRS * FRAMES),
                (long long)changes);
    // PAIRS is odd, so index 10 of 21 is the exact middle.
    std::printf("ratio %-62s %8.2fx  (target <= 1.5x)\n",
                "1000 listeners, pointer moving: routing / plain loop", ratios[ratios.size() / 2]);
    return 0;
}
