// The UI components: rect transforms, graphics, groups, selectables, scroll views and grids.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/ui/ui_internal.h"
#include "platform/engine/ui.h"

namespace hl {

namespace {

// Every UI part needs a rectangle to live in; objects without one get a stretched one.
RectTransform& EnsureRect(GameObject& go) {
    if (RectTransform* rt = go.GetComponent<RectTransform>()) {
        // Called as a UI component wakes, so the cached parts may lack it; the next parts() call
        // looks again.
        rt->InvalidateParts();
        return *rt;
    }
    RectTransform* rt = go.AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return *rt;
}

std::string ReadString(FieldBinder& f, std::string_view key) {
    std::string s;
    f(key, s);
    return s;
}

std::string PathOf(const GameObject& go) {
    std::string path = go.name();
    // Walks up and puts each parent's name in front, giving a path such as Menu/Panel/Play.
    for (const Transform* p = go.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

// A registered method: isType tests whether a component can take the call, and call runs only on
// one that passed.
struct MethodEntry {
    UiMethodRegistry::IsType isType;
    UiMethodRegistry::Call call;
};
std::unordered_map<std::string, MethodEntry>& Methods() {
    // Built on first use, so code registering during static initialization finds a ready map
    // whatever the order of source files.
    static std::unordered_map<std::string, MethodEntry> map;
    return map;
}

}  // namespace

// ---- method registry ----

void UiMethodRegistry::Register(std::string_view name, IsType isType, Call call) {
    // Registering a name again replaces the earlier entry.
    Methods()[std::string(name)] = {isType, call};
}
bool UiMethodRegistry::Has(std::string_view name) { return Methods().count(std::string(name)) > 0; }
// Calls the method on the nearest fitting component, looking on the object itself and then up
// through its parents. Returns false, with a warning, if the name is unknown or nothing fits.
bool UiMethodRegistry::Invoke(std::string_view name, GameObject& from) {
    auto it = Methods().find(std::string(name));
    if (it == Methods().end()) {
        LogWarning("No UI method {} is registered; the call from {} is skipped.", name, from.name());
        return false;
    }
    for (GameObject* go = &from; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
        for (const auto& c : go->components())
            if (it->second.isType(*c)) {
                it->second.call(*c);
                // Returning at once means one component at most gets the call, and the component
                // list is not walked further after a call that may have changed it.
                return true;
            }
    LogWarning("Nothing from {} up has the component for {}; the call is skipped.", from.name(), name);
    return false;
}

// ---- RectTransform ----

void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 change = v - offsetMin();
    sizeDelta -= change;
    anchoredPosition += change * (Vector2(1, 1) - pivot);
}
// The mirror case: the lower-left corner stays. With pivot 0.5, raising x by 10 widens by 10 and
// shifts the position by 5, while pivot 0 needs no shift.
void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 change = v - offsetMax();
    sizeDelta += change;
    anchoredPosition += change * pivot;
}

void RectTransform::Bind(FieldBinder& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("pivot", pivot);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta);
    // Offsets come last because their setters use the pivot and adjust the size and position read
    // above. When both are given, the second setter keeps the corner placed by the first.
    if (f.data().contains("offsetMin")) {
        Vector2 v = offsetMin();
        f("offsetMin", v);
        SetOffsetMin(v);
    }
    if (f.data().contains("offsetMax")) {
        Vector2 v = offsetMax();
        f("offsetMax", v);
        SetOffsetMax(v);
    }
    // Taken after the offsets, which may have changed sizeDelta.
    size_ = sizeDelta;
}

// Casts through the components once and keeps the result until the parts are invalidated. The
// pointers are borrowed, so the cache must be dropped when a component it names goes away.
const RectTransform::Parts& RectTransform::parts() {
    if (!partsValid_) {
        parts_ = {};
        for (const auto& c : gameObject().components()) {
            Component* p = c.get();
            // The first component of each kind wins; later ones of the same kind are ignored.
            if (!parts_.graphic) parts_.graphic = dynamic_cast<Graphic*>(p);
            if (!parts_.group) parts_.group = dynamic_cast<CanvasGroup*>(p);
            if (!parts_.mask) parts_.mask = dynamic_cast<RectMask2D*>(p);
            if (!parts_.layout) parts_.layout = dynamic_cast<LayoutGroup*>(p);
        }
        partsValid_ = true;
    }
    return parts_;
}

// ---- Canvas ----

void Canvas::Bind(FieldBinder& f) { f("sortingOrder", sortingOrder); }
void Canvas::Awake() { UiRegisterCanvas(*this); }
void Canvas::OnDestroy() { UiUnregisterCanvas(*this); }
// OnDestroy may already have unregistered this canvas, so UiUnregisterCanvas has to accept one it
// no longer knows.
Canvas::~Canvas() { UiUnregisterCanvas(*this); }
// The call names no canvas, so with several canvases it is made once for each of them in a frame.
void Canvas::Update() { UiCanvasUpdate(); }
void Canvas::LateUpdate() { UiCanvasLateUpdate(); }
Vector2 Canvas::size() { return CanvasSize(); }

void CanvasGroup::Bind(FieldBinder& f) {
    f("alpha", alpha);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
}
// Besides giving the object a rectangle, this drops its cached parts, so a group added late is
// found.
void CanvasGroup::Awake() { EnsureRect(gameObject()); }
void RectMask2D::Awake() { EnsureRect(gameObject()); }
void LayoutGroup::Awake() { EnsureRect(gameObject()); }

// ---- graphics ----

void Graphic::Bind(FieldBinder& f) {
    f("color", color);
    f("raycastTarget", raycastTarget);
}
// A derived class with its own Awake has to call this one, as Text does, or its object may lack a
// rectangle.
void Graphic::Awake() { EnsureRect(gameObject()); }
void Graphic::OnDestroy() {}

namespace {
// Only alpha is scaled, so fades multiply: a colour at 0.5 under a group alpha of 0.5 draws at
// 0.25.
Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}
// An empty or unknown name returns the fallback without a warning. Callers pass the current value,
// so a missing key changes nothing.
ImageType ParseImageType(const std::string& s, ImageType fallback) {
    if (s == "Simple") return ImageType::Simple;
    if (s == "Sliced") return ImageType::Sliced;
    if (s == "Tiled") return ImageType::Tiled;
    if (s == "Filled") return ImageType::Filled;
    return fallback;
}
FillMethod ParseFillMethod(const std::string& s, FillMethod fallback) {
    if (s == "Horizontal") return FillMethod::Horizontal;
    if (s == "Vertical") return FillMethod::Vertical;
    if (s == "Radial90") return FillMethod::Radial90;
    if (s == "Radial180") return FillMethod::Radial180;
    if (s == "Radial360") return FillMethod::Radial360;
    return fallback;
}
TextAlign ParseAlign(const std::string& s, TextAlign fallback) {
    // The index is cast straight to TextAlign, so this order must match the enum: MiddleLeft is 3.
    // Reordering one means reordering the other.
    static const char* names[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (s == names[i]) return static_cast<TextAlign>(i);
    return fallback;
}
const Font* DefaultFont() {
    // The static pointer keeps the font alive, so callers can hold the plain pointer without
    // owning it.
    static std::shared_ptr<Font> font = Font::Default();
    return font.get();
}
}  // namespace

void Image::Bind(FieldBinder& f) {
    Graphic::Bind(f);
    f("sprite", sprite);
    type = ParseImageType(ReadString(f, "imageType"), type);
    fill.method = ParseFillMethod(ReadString(f, "fillMethod"), fill.method);
    f("fillAmount", fill.amount);
    f("fillOrigin", fill.origin);
    f("fillClockwise", fill.clockwise);
    f("preserveAspect", preserveAspect);
    f("fillCenter", fillCenter);
}

void Image::Draw(CanvasDrawList& list, Rect rect, float alpha, float) {
    list.AddImage(sprite.get(), rect, Faded(color, alpha), type, fill, preserveAspect, fillCenter);
}

void RawImage::Bind(FieldBinder& f) {
    Graphic::Bind(f);
    f("texture", texture);
    Vector4 uv{uvRect.x, uvRect.y, uvRect.width, uvRect.height};
    // Only an array of exactly four entries is taken; anything else keeps the current rectangle.
    if (f.data().contains("uvRect") && f.data()["uvRect"].is_array() && f.data()["uvRect"].size() == 4) {
        const auto& j = f.data()["uvRect"];
        uv = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    uvRect = {uv.x, uv.y, uv.z, uv.w};
}

void RawImage::Draw(CanvasDrawList& list, Rect rect, float alpha, float) {
    // No texture draws a plain tinted block, as an empty raw image does.
    if (!texture) {
        list.AddImage(nullptr, rect, Faded(color, alpha));
        return;
    }
    list.AddRawImage(texture.get(), rect, uvRect, Faded(color, alpha));
}

void Shadow::Bind(FieldBinder& f) {
    f("effectColor", effectColor);
    f("effectDistance", effectDistance);
}

void Text::Bind(FieldBinder& f) {
    Graphic::Bind(f);
    f("text", text);
    f("font", font);
    f("fontSize", fontSize);
    style.align = ParseAlign(ReadString(f, "alignment"), style.align);
    const std::string h = ReadString(f, "horizontalOverflow");
    // Only the word Overflow has an effect; any other value leaves the style as it was.
    if (h == "Overflow") style.horizontalOverflow = HorizontalOverflow::Overflow;
    const std::string v = ReadString(f, "verticalOverflow");
    if (v == "Overflow") style.verticalOverflow = VerticalOverflow::Overflow;
    f("lineSpacing", style.lineSpacing);
    f("bestFit", style.bestFit);
    f("bestFitMinSize", style.bestFitMinSize);
}

void Text::Awake() {
    Graphic::Awake();
    shadowLooked_ = false;
}

void Text::Draw(CanvasDrawList& list, Rect rect, float alpha, float scale) {
    if (text.empty()) return;
    // The lookup is done once and a null result is remembered too, so a text without a shadow is
    // not searched at every draw. Awake asks for a new lookup.
    if (!shadowLooked_) {
        shadow_ = GetComponent<Shadow>();
        shadowLooked_ = true;
    }
    const Font* f = font ? font.get() : DefaultFont();
    // Works on a copy, so the shadow settings never stick in style and switching the Shadow off
    // shows at the next draw.
    TextStyle st = style;
    if (shadow_ && shadow_->enabled()) {
        st.shadow = true;
        // Offset and font size get the same scale, so the shadow keeps its distance relative to
        // the letters.
        st.shadowOffset = shadow_->effectDistance * scale;
        st.shadowColor = Faded(shadow_->effectColor, alpha);
    }
    list.AddText(f, text, rect, fontSize * scale, Faded(color, alpha), st, layoutCache_);
}

// ---- events bound from data ----

void UiEvent::BindData(const nlohmann::json& data) {
    // Binding again replaces the calls from data; listeners added in code stay.
    calls_.clear();
    auto add = [this](const nlohmann::json& one) {
        if (one.is_string()) {
            // A plain string is a method name with an empty path, which Invoke reads as the object
            // of the event itself. An object may add a target; entries of another form are
            // dropped.
            calls_.push_back({std::string(), one.get<std::string>()});
        } else if (one.is_object() && one.contains("call") && one["call"].is_string()) {
            calls_.push_back({one.value("target", std::string()), one["call"].get<std::string>()});
        }
    };
    if (data.is_array()) {
        for (const auto& one : data) add(one);
    } else {
        add(data);
    }
}

// Runs the calls from data first, then the listeners added in code, each in the order they were
// added.
void UiEvent::Invoke(Component& from) {
    for (const BoundCall& c : calls_) {
        GameObject* target = &from.gameObject();
        if (!c.targetPath.empty()) {
            // A leading slash searches the scene; any other path is looked up from the transform
            // of the calling component.
            if (c.targetPath[0] == '/') {
                target = Scene::Find(c.targetPath);
            } else {
                Transform* t = from.transform().Find(c.targetPath);
                target = t ? &t->gameObject() : nullptr;
            }
        }
        if (!target) {
            LogWarning("The target {} of a call from {} is missing; skipped.", c.targetPath, from.name());
            // A missing target skips just this call; the remaining calls and the listeners still
            // run.
            continue;
        }
        UiMethodRegistry::Invoke(c.call, *target);
    }
    // The size is read on each turn, so a listener added during the loop is called in the same
    // pass.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]();
}

// ---- selectables ----

bool Selectable::IsInteractable() const {
    if (!interactable || !enabled()) return false;
    // One enabled group that is not interactable, here or on any ancestor, blocks the control. A
    // nearer group cannot lift that.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}
void Selectable::Bind(FieldBinder& f) {
    f("interactable", interactable);
    f("focusFrame", focusFrame);
    f("focusFirst", focusFirst);
}

void Button::Bind(FieldBinder& f) {
    Selectable::Bind(f);
    if (f.data().contains("onClick")) onClick.BindData(f.data()["onClick"]);
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    // Logged after the check and before the handlers, so ignored clicks leave no trace and the
    // path is the one at the moment of the click.
    HL_TRACE("click", {{"path", PathOf(gameObject())}});
    onClick.Invoke(*this);
}

void Toggle::Bind(FieldBinder& f) {
    Selectable::Bind(f);
    // Set directly, with no event; Awake later brings the graphic in line with it.
    f("isOn", isOn_);
    f("graphic", graphic);
    if (f.data().contains("onValueChanged")) onChangedCall.BindData(f.data()["onValueChanged"]);
}
void Toggle::Awake() {
    if (graphic) graphic->SetActive(isOn_);
}
void Toggle::SetIsOn(bool on, bool notify) {
    // An unchanged value raises no event, so a handler that sets the same state again does not
    // start a loop.
    if (on == isOn_) return;
    // Stored before the handlers run, so they read the new state from the toggle.
    isOn_ = on;
    if (graphic) graphic->SetActive(on);
    if (!notify) return;
    onChangedCall.Invoke(*this);
    for (std::size_t i = 0; i < onValueChanged.size(); ++i) onValueChanged[i](on);
}
void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    HL_TRACE("click", {{"path", PathOf(gameObject())}});
    // Goes through SetIsOn so that the graphic follows the click as well.
    SetIsOn(!isOn_);
}

void Slider::Bind(FieldBinder& f) {
    Selectable::Bind(f);
    f("minValue", min_);
    f("maxValue", max_);
    f("wholeNumbers", whole_);
    // Stored unclamped; Awake clamps it once both limits and the whole-number setting are known,
    // without an event.
    f("value", value_);
    f("fillRect", fillRect);
    f("handleRect", handleRect);
}
void Slider::Awake() {
    EnsureRect(gameObject());
    Set(value_, false);
    // Set returns early when the value is already in range, so the visuals need this call of their
    // own.
    UpdateVisuals();
}
void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    // The visuals change even if the value does not: a value of 5 sits at 0.5 in a range of 0 to
    // 10, but at 0.25 once the maximum is 20.
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::Set(float v, bool notify) {
    // The limits may be reversed, as in 10 down to 0; they are then swapped for the clamp.
    float clamped = max_ >= min_ ? Mathf::Clamp(v, min_, max_) : Mathf::Clamp(v, max_, min_);
    if (whole_) clamped = std::round(clamped);
    // Dragging within one whole step, such as 3.1 to 3.4, ends here and raises no further events.
    if (clamped == value_) return;
    value_ = clamped;
    UpdateVisuals();
    if (!notify) return;
    for (std::size_t i = 0; i < onValueChanged.size(); ++i) onValueChanged[i](value_);
}
void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    // Only the x anchors move: the fill runs from the left edge to n, and the handle's two anchors
    // meet at n. Either part may be absent.
    if (fillRect) {
        fillRect->anchorMin.x = 0;
        fillRect->anchorMax.x = n;
    }
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = n;
}
void Slider::FromPointer(Vector2 p) {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt || !IsInteractable()) return;
    UiAffine inv;
    // The pointer is in canvas space, so it is brought into the slider's own space first. Without
    // an inverse there is no position to read, and the value stays.
    if (!rt->localToCanvas().Invert(inv)) return;
    const Rect r = rt->rect();
    if (r.width <= 0) return;
    // With a left edge at -50 and a width of 200, a local x of 0 gives 0.25. Clamping lets a drag
    // run past either end and hold the limit.
    const float n = Mathf::Clamp01((inv.Apply(p).x - r.x) / r.width);
    SetValue(min_ + n * (max_ - min_));
}
void Slider::OnPointerDown(PointerEventData& e) { FromPointer(e.position); }
void Slider::OnBeginDrag(PointerEventData& e) { FromPointer(e.position); }
void Slider::OnDrag(PointerEventData& e) { FromPointer(e.position); }

// ---- scroll views ----

void ScrollRect::Bind(FieldBinder& f) {
    f("content", content);
    f("viewport", viewport);
    f("horizontal", horizontal);
    f("vertical", vertical);
}

namespace {
// How far the content exceeds the view on each axis: 500 in a view of 300 hides 200. Content that
// fits, or a missing rectangle, gives 0.
Vector2 HiddenSize(RectTransform* content, RectTransform* view) {
    if (!content || !view) return {0, 0};
    return glm::max(content->size() - view->size(), Vector2(0, 0));
}
}  // namespace

// Contents hang from the viewport's top-left: y grows as the list scrolls up, x shrinks as it scrolls left.
void ScrollRect::Clamp() {
    if (!content) return;
    // Without a viewport of its own, the scroll view's rectangle serves as the window.
    RectTransform* view = viewport ? viewport : GetComponent<RectTransform>();
    const Vector2 hidden = HiddenSize(content, view);
    // With 200 hidden, x stays within -200 to 0 and y within 0 to 200. When nothing is hidden,
    // both limits are 0 and the content is pinned to the top-left.
    content->anchoredPosition.x = Mathf::Clamp(content->anchoredPosition.x, -hidden.x, 0.0f);
    content->anchoredPosition.y = Mathf::Clamp(content->anchoredPosition.y, 0.0f, hidden.y);
}
float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* view = viewport ? viewport : GetComponent<RectTransform>();
    const Vector2 hidden = HiddenSize(content, view);
    // Content that fits counts as being at the top; this also avoids dividing by zero.
    if (!content || hidden.y <= 0) return 1.0f;
    // 1 is the top and 0 the bottom: with 200 hidden and y at 50 the result is 0.75.
    return 1.0f - content->anchoredPosition.y / hidden.y;
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    RectTransform* view = viewport ? viewport : GetComponent<RectTransform>();
    if (!content) return;
    // The reverse of the getter: 0.25 with 200 hidden puts y at 150. Content that fits goes to 0.
    content->anchoredPosition.y = (1.0f - Mathf::Clamp01(v)) * HiddenSize(content, view).y;
}
float ScrollRect::horizontalNormalizedPosition() const {
    RectTransform* view = viewport ? viewport : GetComponent<RectTransform>();
    const Vector2 hidden = HiddenSize(content, view);
    if (!content || hidden.x <= 0) return 0.0f;
    // Here 0 is the left end. Scrolled content has a negative x, hence the sign: -50 with 200
    // hidden gives 0.25.
    return -content->anchoredPosition.x / hidden.x;
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    RectTransform* view = viewport ? viewport : GetComponent<RectTransform>();
    if (!content) return;
    content->anchoredPosition.x = -Mathf::Clamp01(v) * HiddenSize(content, view).x;
}
void ScrollRect::OnBeginDrag(PointerEventData&) {
    if (onBeginDrag) onBeginDrag();
}
void ScrollRect::OnDrag(PointerEventData& e) {
    if (!content) return;
    // Canvas units to the content's parent units (scroll views are not rotated).
    float sx = 1.0f, sy = 1.0f;
    if (Transform* p = content->transform().parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) {
            const UiAffine& m = prt->localToCanvas();
            // Keeps the content under the pointer when the parent is scaled: at double scale, a
            // drag of 10 canvas units moves it by 5. A zero factor leaves the drag unscaled.
            if (m.a != 0) sx = 1.0f / m.a;
            if (m.d != 0) sy = 1.0f / m.d;
        }
    if (horizontal) content->anchoredPosition.x += e.delta.x * sx;
    if (vertical) content->anchoredPosition.y += e.delta.y * sy;
    // Applied on every drag event, so the content stops at its edges and never runs beyond them.
    Clamp();
}
void ScrollRect::OnEndDrag(PointerEventData&) {
    if (onEndDrag) onEndDrag();
}

void GridLayoutGroup::Bind(FieldBinder& f) {
    f("cellSize", cellSize);
    f("spacing", spacing);
    if (f.data().contains("padding") && f.data()["padding"].is_array() && f.data()["padding"].size() == 4) {
        const auto& j = f.data()["padding"];
        // The order is left, right, top, bottom, as Arrange uses them.
        padding = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    f("constraintCount", constraintCount);
    f("fitHeight", fitHeight);
    f("centerColumns", centerColumns);
}

void GridLayoutGroup::Arrange(RectTransform& self) {
    const float width = self.size().x - padding.x - padding.y;
    int columns = constraintCount;
    if (columns <= 0)
        columns = std::max(1, static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x))));
    const float left =
        padding.x + (centerColumns ? (width - (columns * cellSize.x + (columns - 1) * spacing.x)) * 0.5f : 0.0f);
    int index = 0;
    for (Transform* child : transform().children()) {
        GameObject& go = child->gameObject();
        // Inactive children and those without a rectangle do not advance the index, so they leave
        // no holes in the grid.
        if (!go.activeSelf()) continue;
        RectTransform* rt = go.GetComponent<RectTransform>();
        if (!rt) continue;
        const int col = index % columns, row = index / columns;
        // Anchoring to the top-left corner makes positions independent of the grid's own size. The
        // child's anchors, size and position are overwritten on each call.
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = cellSize;
        // The pivot share is added so that the cell's edge, not its pivot, meets the slot: column
        // 1 with cells of 100, gaps of 10 and pivot 0.5 gives left + 160. Rows run downwards, so y
        // is negative.
        rt->anchoredPosition = {left + col * (cellSize.x + spacing.x) + cellSize.x * rt->pivot.x,
                                -(padding.z + row * (cellSize.y + spacing.y) + cellSize.y * (1.0f - rt->pivot.y))};
        ++index;
    }
    if (fitHeight) {
        // Rounds up, so 7 children in 3 columns take 3 rows. With no children there are 0 rows and
        // only the padding counts.
        const int rows = (index + columns - 1) / columns;
        const float h = padding.z + padding.w + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        // The part of the height that comes from the anchors is taken off: with a size of 300 and
        // a sizeDelta of 100, the anchors give 200, so a wanted height of 260 needs a sizeDelta of
        // 60.
        self.sizeDelta.y = h - (self.size().y - self.sizeDelta.y);
    }
}

// Graphic and Selectable are not registered here; the components that build on their Bind are.
HL_REGISTER_COMPONENT(RectTransform);
HL_REGISTER_COMPONENT(Canvas);
HL_REGISTER_COMPONENT(CanvasGroup);
HL_REGISTER_COMPONENT(RectMask2D);
HL_REGISTER_COMPONENT(Image);
HL_REGISTER_COMPONENT(RawImage);
HL_REGISTER_COMPONENT(Shadow);
HL_REGISTER_COMPONENT(Text);
HL_REGISTER_COMPONENT(Button);
HL_REGISTER_COMPONENT(Toggle);
HL_REGISTER_COMPONENT(Slider);
HL_REGISTER_COMPONENT(ScrollRect);
HL_REGISTER_COMPONENT(GridLayoutGroup);

}  // namespace hl
