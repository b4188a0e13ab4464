// A UI graphic that shows a sprite stretched over its rectangle (or a plain colour without one).
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/ClippableGraphic.h"

namespace engine
{

class Sprite;

class Image : public ClippableGraphic
{
public:
    Image();

    Sprite* GetSprite() const;
    void SetSprite(Sprite* sprite);
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

protected:
    void OnPopulateMesh(UiMesh& mesh) override;

private:
    Handle<Object> m_Sprite;
};

} // namespace engine
