// The loading view of the startup: shows the "PanelLoading" panel on "LoadingStart", passes
// progress texts to its label and numbers to its slider, and removes it on "LoadingEnd".
#pragma once
#include "engine/scene/Handle.h"
#include "framework/View.h"

#include <string>
#include <vector>

namespace engine
{
class SceneObject;
class Slider;
class Text;
} // namespace engine

namespace Tessary
{

class AppView : public View
{
public:
    static std::vector<std::string> MessageList();

    void Awake() override;
    void OnMessage(const Message& message) override;

    void LoadingStart(const std::string& data);
    void LoadingProgress(const std::string& msg);
    void UpdateProgress(const std::string& msg);
    void LoadingEnd();
    void PassUpdate() {}

    engine::Handle<engine::SceneObject> panel;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Slider> progress;
};

} // namespace Tessary
