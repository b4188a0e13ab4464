// The layout rebuild of one layout root: the input passes bottom-up, then the controllers
// top-down, horizontal before vertical. Marking any element under the root queues its root once.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/CanvasElement.h"

namespace engine
{

class RectTransform;

class LayoutRootRebuild : public CanvasElement
{
public:
    explicit LayoutRootRebuild(RectTransform* root);

    // Queues the layout of the topmost layout group above `rect` (or of `rect` when it controls
    // its own layout) for the next canvas update.
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Runs the whole layout of `root` now.
    static void ForceRebuildLayoutImmediate(RectTransform* root);

    void Rebuild(CanvasUpdateStage stage) override;
    Transform* ElementTransform() const override;
    bool IsDestroyed() const override;
    RectTransform* Root() const { return m_Root.Get(); }

private:
    Handle<RectTransform> m_Root;
};

} // namespace engine
