// The widget layer: layout, raycast order and blocking, clicks, drags, sliders and the draw pass.
#include <gtest/gtest.h>

#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"

namespace {

using namespace hl;

// Each handler only bumps its own counter, so a test can tell which pointer events reached this
// object and how often. The counters start at zero with the component and are never reset.
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerExitHandler {
    int downs = 0, ups = 0, exits = 0;
    void OnPointerDown(PointerEventData&) override { ++downs; }
    void OnPointerUp(PointerEventData&) override { ++ups; }
    void OnPointerExit(PointerEventData&) override { ++exits; }
};

// The count is static, so it is shared by all instances and outlives each of them. SetUp zeroes it
// before a test, otherwise hits from an earlier test would still be counted.
struct Clicked : Component {
    static inline int count = 0;
    void Hit() { ++count; }
};
// Registration is what lets the string "Clicked.Hit" find the method when a button is bound by
// data instead of by a C++ listener.
HL_REGISTER_UI_METHOD(Clicked, Hit);

// Tests speak in canvas units, with y growing upwards from the bottom left. Input is queued first
// and has no effect until engine.Frame runs, so an expectation about a touch belongs after a
// frame.
class UiWidgets : public ::testing::Test {
protected:
    // The screen size must be set before the first frame or layout, since the 0.5 factor in
    // Pointer holds only for this size.
    void SetUp() override {
        Platform().screenWidth = 540;
        Platform().screenHeight = 960;  // half the reference: one pixel is two canvas units
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        Clicked::count = 0;
    }
    // Platform() outlives the fixture, so the full-size screen is put back for whatever test runs
    // next.
    void TearDown() override {
        Platform().screenWidth = 1080;
        Platform().screenHeight = 1920;
    }
    // With both anchors on the parent's bottom left corner and the pivot left at its centre, the
    // anchored position is the middle of the box. Centre {150, 150} with size {100, 100} covers
    // 100 to 200 on both axes. A null parent means the canvas; later siblings are drawn above
    // earlier ones and are hit first.
    GameObject* Box(const char* name, Transform* parent, Vector2 center, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent ? parent : &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        go->AddComponent<Image>();
        return go;
    }
    // The listener keeps the pointer, not the number, so the counter must live for as long as
    // frames can still deliver clicks.
    Button* ButtonAt(const char* name, Vector2 center, Vector2 size, int* counter) {
        GameObject* go = Box(name, nullptr, center, size);
        auto* b = go->AddComponent<Button>();
        b->onClick.AddListener([counter] { ++*counter; });
        return b;
    }
    // Canvas point to the pixels a runtime would report.
    void Pointer(InputEventType type, Vector2 canvasPoint) {
        InputEvent ev;
        ev.type = type;
        // Canvas point {560, 560} is reported as pixel {280, 280}.
        ev.position = canvasPoint * 0.5f;
        Input::Queue(ev);
    }
    // Press and release are handled within a single frame, in the order they were queued.
    void Tap(Vector2 p) {
        Pointer(InputEventType::PointerDown, p);
        Pointer(InputEventType::PointerUp, p);
        engine.Frame(1.0 / 60);
    }
    Engine engine;
    GameObject* canvas = nullptr;
};

// The panel's anchors span the canvas's top edge, so its offsets count from there: left 0 + 20,
// right 1080 - 20 = 1060, bottom 1920 - 200 = 1720, top 1920 - 50 = 1870. That gives the width of
// 1040 and the height of 150.
TEST_F(UiWidgets, AnchorsPivotsAndOffsetsPlaceRectangles) {
    EXPECT_FLOAT_EQ(Canvas::size().y, 1920.0f);
    EXPECT_FLOAT_EQ(Canvas::size().x, 1080.0f);
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    auto* prt = panel->AddComponent<RectTransform>();
    prt->anchorMin = {0, 1};
    prt->anchorMax = {1, 1};
    prt->pivot = {0.5f, 1};
    prt->SetOffsetMin({20, -200});
    prt->SetOffsetMax({-20, -50});
    GameObject* child = GameObject::Create("Child", &panel->transform());
    auto* crt = child->AddComponent<RectTransform>();
    // The anchor is the middle of the panel's right edge, {1060, 1795}. Ten units to the left puts
    // the child's own right edge at 1050, and the pivot there keeps that edge fixed when the scale
    // doubles the width from 100 to 200.
    crt->anchorMin = crt->anchorMax = {1, 0.5f};
    crt->pivot = {1, 0.5f};
    crt->anchoredPosition = {-10, 0};
    crt->sizeDelta = {100, 40};
    child->transform().SetLocalScale({2, 1, 1});

    const Rect p = prt->canvasRect(true);
    EXPECT_FLOAT_EQ(p.x, 20);
    EXPECT_FLOAT_EQ(p.width, 1040);
    EXPECT_FLOAT_EQ(p.y, 1720);
    EXPECT_FLOAT_EQ(p.height, 150);
    // Scaled about its own pivot at the right edge: it grows leftwards.
    const Rect c = crt->canvasRect();
    EXPECT_FLOAT_EQ(c.x + c.width, 1050);
    EXPECT_FLOAT_EQ(c.width, 200);
    EXPECT_FLOAT_EQ(c.Center().y, 1795);
    // A rotated child's bounds turn with it.
    child->transform().SetLocalScale({1, 1, 1});
    child->transform().SetLocalEulerAngles({0, 0, 90});
    const Rect r = crt->canvasRect(true);
    EXPECT_NEAR(r.width, 40, 1e-3);
    EXPECT_NEAR(r.height, 100, 1e-3);
}

// Under covers 350 to 650 and Over covers 400 to 700 on both axes, so {560, 560} lies in both and
// {370, 370} only in Under. The counters are cumulative through the test, so each step expects
// exactly one of them to move, or neither.
TEST_F(UiWidgets, TheTopmostGraphicTakesTheTouchAndGroupsCanLetItThrough) {
    int under = 0, over = 0;
    ButtonAt("Under", {500, 500}, {300, 300}, &under);
    Button* top = ButtonAt("Over", {550, 550}, {300, 300}, &over);
    Tap({560, 560});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Tap({370, 370});  // only the lower one is there
    EXPECT_EQ(under, 1);

    auto* group = top->gameObject().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    Tap({560, 560});
    EXPECT_EQ(under, 2);
    group->blocksRaycasts = true;
    group->interactable = false;  // still blocks, but does not act
    Tap({560, 560});
    EXPECT_EQ(under, 2);
    EXPECT_EQ(over, 1);
    group->interactable = true;
    group->alpha = 0;  // invisible things still take touches
    Tap({560, 560});
    EXPECT_EQ(over, 2);

    // A full-screen blocker drawn last swallows every touch; deactivated, it lets them through.
    GameObject* blocker = Box("Blocker", nullptr, {540, 960}, {1080, 1920});
    // A fully clear image still counts as a raycast target, just as the zero-alpha group above
    // does.
    blocker->GetComponent<Image>()->color = Color::Clear();
    Tap({560, 560});
    EXPECT_EQ(over, 2);
    blocker->SetActive(false);
    Tap({560, 560});
    EXPECT_EQ(over, 3);
}

// A covers x 100 to 300 and B 700 to 900. The press gets a frame of its own, so the release
// arrives in a later frame and over the other button; neither may count it as a click.
TEST_F(UiWidgets, ClicksNeedTheReleaseOnTheSameButton) {
    int a = 0, b = 0;
    ButtonAt("A", {200, 200}, {200, 200}, &a);
    ButtonAt("B", {800, 200}, {200, 200}, &b);
    Pointer(InputEventType::PointerDown, {200, 200});
    engine.Frame(1.0 / 60);
    Pointer(InputEventType::PointerMove, {800, 200});
    Pointer(InputEventType::PointerUp, {800, 200});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(a + b, 0);
}

TEST_F(UiWidgets, DownUpAndExitReachTheHandlers) {
    GameObject* area = Box("Area", nullptr, {270, 960}, {540, 1920});
    auto* rec = area->AddComponent<Recorder>();
    Pointer(InputEventType::PointerDown, {100, 100});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(rec->downs, 1);
    Pointer(InputEventType::PointerMove, {900, 100});  // slides off the area
    engine.Frame(1.0 / 60);
    EXPECT_EQ(rec->exits, 1);
    // The release happens at x 900, beyond the area's right edge at 540, yet the object that took
    // the press still gets its up event.
    Pointer(InputEventType::PointerUp, {900, 100});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(rec->ups, 1);
    // Events also run while the game is paused.
    Time::SetTimeScale(0);
    Pointer(InputEventType::PointerDown, {100, 100});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(rec->downs, 2);
    // The time scale is global, so leaving it at zero would pause the tests that follow.
    Time::SetTimeScale(1);
}

// The view spans y 660 to 1260. The content hangs from its top edge and is 1800 high, which leaves
// 1800 - 600 = 1200 units to scroll. The item fills the top 200 units, y 1060 to 1260, so every
// press at y 1150 lands on it.
TEST_F(UiWidgets, DraggingPastTheThresholdTurnsAPressIntoAScroll) {
    GameObject* view = Box("View", nullptr, {540, 960}, {600, 600});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = GameObject::Create("Content", &view->transform());
    auto* crt = content->AddComponent<RectTransform>();
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, 1800};
    scroll->content = crt;
    int clicks = 0;
    GameObject* item = Box("Item", &content->transform(), {300, -100}, {600, 200});
    // Box anchors to the bottom left; moving the anchors to the top left makes the item's y of
    // -100 count down from the content's top.
    item->GetComponent<RectTransform>()->anchorMin = item->GetComponent<RectTransform>()->anchorMax = {0, 1};
    item->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // The threshold is in screen pixels, while the points below are canvas units, two to a pixel.
    EventSystem::SetPixelDragThreshold(10);

    // 8 pixels (16 units) of wobble is still a tap.
    Pointer(InputEventType::PointerDown, {540, 1150});
    Pointer(InputEventType::PointerMove, {540, 1166});
    Pointer(InputEventType::PointerUp, {540, 1166});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 0);

    // 20 pixels is a drag: the list moves and the item is not clicked.
    Pointer(InputEventType::PointerDown, {540, 1150});
    Pointer(InputEventType::PointerMove, {540, 1190});
    Pointer(InputEventType::PointerUp, {540, 1190});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 40);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 40.0f / 1200.0f, 1e-5);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(crt->anchoredPosition.y, 1200);

    // Parts of the list outside the mask take no touches.
    EventSystem::LayoutAll();
    EXPECT_EQ(EventSystem::Raycast({540, 1300}), nullptr);
    EventSystem::SetPixelDragThreshold(0);
    EXPECT_EQ(EventSystem::pixelDragThreshold(), 0);
}

// The expected list holds one entry per change of value: 1 when the new minimum lifts the value, 3
// from rounding 3.4, 2 from the smaller maximum, 5 from the touch. Raising the maximum to 10 and
// later to 5 leaves the value alone and reports nothing.
TEST_F(UiWidgets, SlidersClampRoundAndReport) {
    GameObject* go = Box("Slider", nullptr, {540, 500}, {1000, 60});
    auto* slider = go->AddComponent<Slider>();
    std::vector<float> seen;
    slider->onValueChanged.push_back([&](float v) { seen.push_back(v); });
    slider->SetWholeNumbers(true);
    slider->SetMaxValue(10);
    slider->SetMinValue(1);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->SetMaxValue(2);  // a smaller maximum pulls the value down
    EXPECT_FLOAT_EQ(slider->value(), 2);
    slider->SetMaxValue(5);
    // The slider spans x 40 to 1040. The press alone sets the value; no release is queued.
    Pointer(InputEventType::PointerDown, {1040, 500});  // the right end
    engine.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(slider->value(), 5);
    EXPECT_EQ(seen, (std::vector<float>{1, 3, 2, 5}));
}

// The button has no Clicked of its own, so the call has to be found on its parent panel. The panel
// stretches over the whole canvas, which keeps the button's coordinates equal to canvas ones.
TEST_F(UiWidgets, BoundCallsRunOnTheNearestComponentOfTheirType) {
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    auto* prt = panel->AddComponent<RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 1};
    prt->sizeDelta = {0, 0};
    panel->AddComponent<Clicked>();
    GameObject* btn = Box("Btn", &panel->transform(), {540, 960}, {200, 200});
    auto* b = btn->AddComponent<Button>();
    b->onClick.BindData(nlohmann::json("Clicked.Hit"));
    Tap({540, 960});
    EXPECT_EQ(Clicked::count, 1);
    // Binding again replaces the earlier call: had Clicked.Hit stayed bound, the second tap would
    // raise the count to 2.
    b->onClick.BindData(nlohmann::json("Missing.Call"));  // logged and skipped
    Tap({540, 960});
    EXPECT_EQ(Clicked::count, 1);
}

TEST_F(UiWidgets, TheDrawPassFollowsHierarchyAndGroupAlpha) {
    GameObject* a = Box("A", nullptr, {100, 100}, {100, 100});
    Box("B", nullptr, {150, 150}, {100, 100});
    engine.Frame(1.0 / 60);
    // The reference is taken once and read again after each frame, because each frame's draw pass
    // refills the same list.
    CanvasDrawList& list = CanvasDrawList::Main();
    // Each box is one quad, two triangles.
    EXPECT_EQ(list.triangleCount(), 4u);
    // A group with zero alpha drops its graphics from the list instead of adding transparent ones.
    // What remains starts at B's left edge, 150 - 50 = 100, where A's would have been 50.
    a->AddComponent<CanvasGroup>()->alpha = 0;
    engine.Frame(1.0 / 60);
    EXPECT_EQ(list.triangleCount(), 2u);
    // The second box is drawn last, so its quad's first corner is its own.
    EXPECT_FLOAT_EQ(list.vertices()[0].position.x, 100);
    // Text goes in too.
    GameObject* label = GameObject::Create("Label", &canvas->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    // The anchors keep their defaults, which centre the label on the canvas at {540, 960}, or
    // {270, 480} in pixels.
    lrt->sizeDelta = {600, 100};
    auto* text = label->AddComponent<Text>();
    text->SetText("Hop");
    engine.Frame(1.0 / 60);
    EXPECT_GT(list.triangleCount(), 2u);
    // Screen-pixel centres for scripted clicks.
    auto centre = UiScreenCentreOf("Canvas/Label");
    ASSERT_TRUE(centre.has_value());
    EXPECT_FLOAT_EQ(centre->x, 270);
    EXPECT_FLOAT_EQ(centre->y, 480);
    EXPECT_FALSE(UiScreenCentreOf("Canvas/Nothing").has_value());
}

}  // namespace
