#pragma once
// UI widgets on a canvas of reference height 1920 scaled to the screen height: rect transforms,
// images, texts, canvas groups, buttons, toggles, sliders, scroll views with grid layouts, and the
// event system that turns this frame's pointer events into down/up/enter/exit/click/drag calls.
//
// Hierarchy order is draw order; the last thing drawn under a pointer takes the touch. Objects under a
// Canvas without a RectTransform stretch over their parent. The object's transform adds its local
// scale and z rotation (about the pivot) and its local x/y position to the anchored position, so the
// ordinary move, scale and rotate tweens animate UI objects.
//
// Layout data:
//   {"type": "RectTransform", "anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5],
//    "anchoredPosition": [0,0], "sizeDelta": [0,0]}              (or "offsetMin"/"offsetMax")
//   {"type": "Image", "sprite": "Textures/UI/Btn_Green", "color": [1,1,1,1], "imageType": "Sliced"}
//   {"type": "Button", "onClick": "KSUIHomePanel.OnClickHomeToPlay"}   (or [{"target": "Path", "call": "T.M"}])
// A call "Type.Method" runs on the first component of that type on the target object (default: the
// button's own object), else on its nearest ancestor; methods are registered with HL_REGISTER_UI_METHOD.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/draw2d.h"

namespace hl {

class RectTransform;
class Graphic;
class CanvasGroup;
class RectMask2D;
class LayoutGroup;

// ---- pointer events ----

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0, 0};       // canvas units, origin bottom-left
    Vector2 pressPosition{0, 0};  // where the pointer went down
    Vector2 delta{0, 0};          // since the last event of this pointer
    bool dragging = false;
    bool eligibleForClick = false;
    GameObject* pointerEnter = nullptr;  // the object under the pointer (the hit graphic's)
    GameObject* pointerPress = nullptr;  // the object that took the press
    GameObject* pointerDrag = nullptr;   // the object that takes the drag
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

// 2D affine map: canvas = M * local (a c tx / b d ty).
struct UiAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    UiAffine operator*(const UiAffine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    bool Invert(UiAffine& out) const;
    bool axisAligned() const { return b == 0 && c == 0 && a > 0 && d > 0; }
};

// ---- layout ----

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // From the last layout pass: size in own units, rectangle around the pivot, map to canvas units.
    Vector2 size() const { return size_; }
    Rect rect() const { return {-pivot.x * size_.x, -pivot.y * size_.y, size_.x, size_.y}; }
    const UiAffine& localToCanvas() const { return toCanvas_; }
    // Axis-aligned bounds on the canvas; lays the canvas out first when asked to.
    Rect canvasRect(bool refreshLayout = false);
    Vector2 canvasCenter(bool refreshLayout = false) { Rect r = canvasRect(refreshLayout); return r.Center(); }

    void Bind(FieldBinder& f) override;

    // UI components of this object, gathered once (and again after Invalidate).
    struct Parts {
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
        RectMask2D* mask = nullptr;
        LayoutGroup* layout = nullptr;
    };
    const Parts& parts();
    void InvalidateParts() { partsValid_ = false; }

private:
    friend struct UiLayout;
    Vector2 size_{100, 100};
    UiAffine toCanvas_;
    Parts parts_;
    bool partsValid_ = false;
};

// The root of a UI tree. Several canvases draw in sortingOrder, then in creation order.
class Canvas final : public Component {
public:
    int sortingOrder = 0;
    ~Canvas() override;
    void Bind(FieldBinder& f) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;      // the event system's turn (once per frame for every canvas)
    void LateUpdate() override;  // layout and draw (once per frame for every canvas)
    // Canvas size in canvas units for the current screen.
    static Vector2 size();
};

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    void Bind(FieldBinder& f) override;
    void Awake() override;
};

// Children are drawn and touched only inside this object's rectangle.
class RectMask2D : public Component {
public:
    void Awake() override;
};

// ---- graphics ----

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    void Bind(FieldBinder& f) override;
    void Awake() override;
    void OnDestroy() override;
    // Appends this graphic into `rect` with the inherited alpha; `scale` is how many units of the
    // list one unit of the rectangle spans (texts size their glyphs by it).
    virtual void Draw(CanvasDrawList& list, Rect rect, float alpha, float scale) = 0;
};

class Image final : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    ImageFill fill;
    bool preserveAspect = false;
    bool fillCenter = true;
    void Bind(FieldBinder& f) override;
    void Draw(CanvasDrawList& list, Rect rect, float alpha, float scale) override;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};
    void Bind(FieldBinder& f) override;
    void Draw(CanvasDrawList& list, Rect rect, float alpha, float scale) override;
};

// A drop shadow under the Text of the same object while enabled.
class Shadow : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{4, -4};
    void Bind(FieldBinder& f) override;
};

class Text final : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    std::shared_ptr<Font> font;  // nullptr: Font::Default()
    float fontSize = 40.0f;
    TextStyle style;
    const std::string& GetText() const { return text; }
    void SetText(std::string_view value) { text.assign(value.data(), value.size()); }
    void Bind(FieldBinder& f) override;
    void Draw(CanvasDrawList& list, Rect rect, float alpha, float scale) override;
    void Awake() override;
    const TextLayoutCache& layoutCache() const { return layoutCache_; }

private:
    Shadow* shadow_ = nullptr;
    bool shadowLooked_ = false;
    TextLayoutCache layoutCache_;  // shaped again only when the text, font, size or rect change
};

// ---- interaction ----

// Calls bound from layout data ("Type.Method") and listeners added in code.
class UiEvent {
public:
    void AddListener(Function<void()> call) { listeners_.push_back(std::move(call)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void BindData(const nlohmann::json& data);
    void Invoke(Component& from);
    std::size_t listenerCount() const { return listeners_.size() + calls_.size(); }

private:
    struct BoundCall {
        std::string targetPath;  // from the owner's object; empty = the owner's object
        std::string call;        // "Type.Method"
    };
    std::vector<BoundCall> calls_;
    std::vector<Function<void()>> listeners_;
};

class Selectable : public Component {
public:
    bool interactable = true;
    // A child (path from this object) whose box the key focus ring outlines: the visible part of a
    // wide touch area. Empty: the ring outlines the object itself.
    std::string focusFrame;
    // Where the key focus ring starts on a screen that has this button.
    bool focusFirst = false;
    // Interactable itself and inside no non-interactable canvas group.
    bool IsInteractable() const;
    void Bind(FieldBinder& f) override;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent onClick;
    void Bind(FieldBinder& f) override;
    void OnPointerClick(PointerEventData& e) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    GameObject* graphic = nullptr;  // shown while on
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on, bool notify = true);
    std::vector<Function<void(bool)>> onValueChanged;
    UiEvent onChangedCall;  // bound calls from data, run on every change
    void Bind(FieldBinder& f) override;
    void Awake() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    bool isOn_ = true;
};

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler, public IBeginDragHandler {
public:
    RectTransform* fillRect = nullptr;    // stretched from the left up to the value
    RectTransform* handleRect = nullptr;  // anchored at the value
    std::vector<Function<void(float)>> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    float value() const { return value_; }
    float normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }

    void Bind(FieldBinder& f) override;
    void Awake() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void FromPointer(Vector2 canvasPoint);
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // default: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    Function<void()> onBeginDrag;
    Function<void()> onEndDrag;
    // 0 = bottom, 1 = top (content taller than the viewport), as the usual scroll views count.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    void Bind(FieldBinder& f) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    void Clamp();
};

class LayoutGroup : public Component {
public:
    void Awake() override;
    // Places the active children of this object (in own units) before they are laid out.
    virtual void Arrange(RectTransform& self) = 0;
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Vector4 padding{0, 0, 0, 0};  // left, right, top, bottom
    int constraintCount = 0;      // columns; 0 = as many as fit
    bool fitHeight = false;       // grows the object's height to its rows (for scroll contents)
    bool centerColumns = false;   // the block of columns sits in the middle of the width inside the padding
    void Bind(FieldBinder& f) override;
    void Arrange(RectTransform& self) override;
};

// ---- the event system ----

struct EventSystem {
    // Pixels a pointer moves before a press becomes a drag.
    static int pixelDragThreshold();
    static void SetPixelDragThreshold(int pixels);
    static float ScreenToCanvasScale();  // canvas units per screen pixel
    // The object whose graphic takes a touch at a canvas point (nullptr: nothing).
    static GameObject* Raycast(Vector2 canvasPoint);
    // Runs this frame's pointer events (the canvases do it once per frame themselves).
    static void Process();
    // Lays out and draws every canvas into the list (the canvases do it once per frame themselves).
    static void DrawAll(CanvasDrawList& list);
    // Lays out every canvas without drawing.
    static void LayoutAll();
    // Whether the canvases build CanvasDrawList::Main each frame (on by default). A runtime that will
    // not draw the coming frame (headless, no screenshot due) turns it off: layout, raycasts and clicks
    // go on, and no text is laid out for drawing.
    static void SetDrawListWanted(bool wanted);
    static const PointerEventData* pointer(int pointerId);
    // Clicks counted since launch (tests and tools).
    static std::int64_t clickCount();

    // Keys and pads work the screens through a focus ring: the first arrow or Return shows it on the
    // screen's biggest button, arrows move it to the nearest button that way, Return presses it; a
    // pointer hides it. Only interactable buttons that nothing covers take it.
    // While a run is being played the game reads those keys itself and no ring shows (the desktop also
    // hides the mouse cursor then).
    static void SetPlayTakesKeys(bool takes);
    static bool playTakesKeys();
    static GameObject* focused();
    // The canvas box the key focus ring covers, bands included (empty with no ring).
    static Rect focusRingRect();
};

// The screen-pixel centre of a UI object by scene path, for "click" in input scripts.
std::optional<Vector2> UiScreenCentreOf(const std::string& path);

// ---- methods callable from layout data ----

struct UiMethodRegistry {
    using IsType = bool (*)(Component&);
    using Call = void (*)(Component&);
    static void Register(std::string_view name, IsType isType, Call call);
    // Runs "Type.Method" on a component found from `from` (itself, then its ancestors); false when none.
    static bool Invoke(std::string_view name, GameObject& from);
    static bool Has(std::string_view name);
};

namespace detail {
struct UiMethodRegistration {
    UiMethodRegistration(std::string_view name, UiMethodRegistry::IsType isType, UiMethodRegistry::Call call) {
        UiMethodRegistry::Register(name, isType, call);
    }
};
}  // namespace detail

#define HL_REGISTER_UI_METHOD(Type, Method)                                                            \
    static const ::hl::detail::UiMethodRegistration hl_ui_method_##Type##_##Method{                   \
        #Type "." #Method, [](::hl::Component& c) { return dynamic_cast<Type*>(&c) != nullptr; },     \
        [](::hl::Component& c) { dynamic_cast<Type&>(c).Method(); }}

}  // namespace hl
