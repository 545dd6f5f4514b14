// The canvas pass (layout, draw, raycast list) and the event system that feeds pointer events to it.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui/ui_internal.h"
#include "platform/engine/ui.h"

namespace hl {

// Lays out canvas trees in canvas coordinates, collects what can be hit, draws, and turns input
// events into handler calls on the objects hit. RunPass rebuilds the raycast list in the shared
// State() and the matrix of each RectTransform it visits; hit tests and focus checks read those
// results, so they need a pass after the last change. In a frame, UiCanvasUpdate handles focus
// keys first and pointer events after them, then UiCanvasLateUpdate makes the drawing pass and
// puts the focus ring on top. The state holds raw pointers, so destroyed objects and removed
// canvases must be dropped from it.
bool UiAffine::Invert(UiAffine& out) const {
    const float det = a * d - b * c;
    // A scale of zero on an axis flattens the plane and cannot be undone; out is left untouched
    // then.
    if (std::abs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    // Reads a after out.a was written, so out must not be the matrix being inverted.
    out.d = a * inv;
    // Uses the inverse just computed: scale 2 with tx 10 gives a = 0.5 and tx = -5, so 30 maps
    // back to 10.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

namespace {

// One hit target from the last pass: toLocal carries a canvas point into the units of local, while
// clip stays in canvas units and counts only when clipped is set.
struct RaycastEntry {
    Graphic* graphic = nullptr;
    UiAffine toLocal;
    Rect local;
    Rect clip;
    bool clipped = false;
};

struct PointerState {
    bool active = false;
    bool pressed = false;
    PointerEventData data;
    // Kept in screen pixels, unlike data.pressPosition, because the drag threshold is measured in
    // pixels.
    Vector2 pressPixels{0, 0};
};

struct UiState : FramePhaseListener {
    // When false, the late update still lays out and gathers raycast targets but draws nothing.
    bool drawListWanted = true;
    std::vector<Canvas*> canvases;
    std::vector<Canvas*> sorted;
    std::vector<RaycastEntry> raycast;
    std::vector<Rect> clipStack;
    std::array<PointerState, 10> pointers{};
    // Frame guards: the hooks may be called several times in a frame, and only the first call does
    // the work. -1 means no frame yet.
    std::int64_t lastProcessedFrame = -1;
    std::int64_t lastDrawnFrame = -1;
    std::int64_t clicks = 0;
    int dragThreshold = 10;
    Engine* listeningTo = nullptr;
    // Key and pad focus: the button the ring is on (nullptr: no ring), and the buttons it can go to.
    GameObject* focused = nullptr;
    // While true, Process leaves arrow and Return keys alone.
    bool playTakesKeys = false;
    struct FocusCandidate {
        GameObject* object;
        Rect rect;
    };
    std::vector<FocusCandidate> candidates;

    // Forgets a dying object, so a handler that destroys things in the middle of an event leaves
    // null here, which HandleEvent tests before going on.
    void OnObjectDestroyed(GameObject& object) override {
        if (focused == &object) focused = nullptr;
        for (PointerState& p : pointers) {
            if (p.data.pointerEnter == &object) p.data.pointerEnter = nullptr;
            if (p.data.pointerPress == &object) p.data.pointerPress = nullptr;
            if (p.data.pointerDrag == &object) p.data.pointerDrag = nullptr;
        }
        // Entries point at graphics, not objects, so the whole list goes; until the next pass
        // RaycastList finds nothing.
        raycast.clear();
    }
};

UiState& State() {
    // Allocated once and not deleted, so canvases torn down late in program exit can still reach
    // it.
    static UiState* state = [] {
        auto* s = new UiState();
        s->raycast.reserve(256);
        s->clipStack.reserve(16);
        s->canvases.reserve(8);
        s->candidates.reserve(64);
        s->sorted.reserve(8);
        return s;
    }();
    return *state;
}

// Axis-aligned box around the transformed rectangle. Taking the min and max of all four corners
// keeps the size positive under flips and turns: a 10 by 4 box at the origin turned 90 degrees
// becomes x -4 to 0, y 0 to 10.
Rect Bounds(const UiAffine& m, Rect r) {
    const Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                          m.Apply({r.x + r.width, r.y + r.height})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give size zero, not a negative one: spans 0 to 10 and 20 to 30
    // give x 20, width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// Walks one canvas tree: places every rectangle, gathers raycast targets, and draws when given a list.
struct UiLayout {
    UiState& s;
    // Null for a pass that only places things and gathers raycast targets.
    CanvasDrawList* list;

    // Visits the object before its children, so later entries lie on top. Each local space has its
    // origin at the object's pivot, which is why the parent's pivot comes along. alpha and blocks
    // are passed by value, so a group affects its own subtree and not its siblings.
    void Node(GameObject& go, const UiAffine& parentM, Vector2 parentSize, Vector2 parentPivot, float alpha,
              bool blocks) {
        if (!go.activeSelf()) return;
        RectTransform* rt = go.GetComponent<RectTransform>();
        Transform& t = go.transform();
        const Vector2 parentMin = -parentPivot * parentSize;
        // Without a RectTransform the object takes over the parent's size and pivot, and its
        // origin falls on the parent's.
        Vector2 size = parentSize, pivot = parentPivot, pivotPos = parentMin + parentPivot * parentSize;
        if (rt) {
            const Vector2 aMin = parentMin + rt->anchorMin * parentSize;
            const Vector2 aMax = parentMin + rt->anchorMax * parentSize;
            // sizeDelta is added to the span between the anchors: a 200 wide parent with anchors 0
            // and 1 and a delta of -20 gives 180; equal anchors give the delta itself.
            size = (aMax - aMin) + rt->sizeDelta;
            pivot = rt->pivot;
            pivotPos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
        }
        const Vector3 lp = t.localPosition();
        const Vector3 ls = t.localScale();
        // The plain local position is an offset on top of the anchored one.
        pivotPos += Vector2(lp.x, lp.y);
        UiAffine local;
        local.tx = pivotPos.x;
        local.ty = pivotPos.y;
        // Most widgets are not turned: the identity rotation skips the conversion to angles.
        const Quaternion q = t.localRotation();
        // Only the turn about z matters on the flat canvas.
        const float z = (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) ? 0.0f : t.localEulerAngles().z;
        if (std::abs(z) > 1e-4f) {
            const float r = z * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
            local.a = cs * ls.x;
            local.b = sn * ls.x;
            local.c = -sn * ls.y;
            local.d = cs * ls.y;
        } else {
            local.a = ls.x;
            local.d = ls.y;
        }
        const UiAffine m = parentM * local;
        const Rect own{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};

        RectTransform::Parts parts;
        if (rt) {
            // Stored for later readers such as canvasRect. An inactive object returns before this
            // and keeps the values of its last visit.
            rt->size_ = size;
            rt->toCanvas_ = m;
            parts = rt->parts();
        }
        if (parts.group && parts.group->enabled()) {
            alpha *= parts.group->alpha;
            // Once a group turns raycasts off, no group further down can turn them on again.
            blocks = blocks && parts.group->blocksRaycasts;
        }
        // Must come after size_ is set and before the children are visited, so that changes it
        // makes to them count in this same pass.
        if (parts.layout && parts.layout->enabled() && rt) parts.layout->Arrange(*rt);

        if (Graphic* g = parts.graphic; g && g->enabled()) {
            if (list) DrawGraphic(*g, m, own, alpha);
            // Alpha plays no part here: a fully transparent graphic draws nothing but still takes
            // hits.
            if (g->raycastTarget && blocks) {
                RaycastEntry e;
                e.graphic = g;
                e.local = own;
                if (m.Invert(e.toLocal)) {
                    e.clipped = !s.clipStack.empty();
                    // The top of the stack is enough, since each clip was already cut by the one
                    // below it.
                    if (e.clipped) e.clip = s.clipStack.back();
                    s.raycast.push_back(e);
                }
            }
        }
        // Starts after the object's own graphic, so a mask clips its children but not itself.
        const bool masks = parts.mask && parts.mask->enabled();
        if (masks) {
            // Clips are upright boxes; a turned mask clips to its bounding box.
            Rect clip = Bounds(m, own);
            if (!s.clipStack.empty()) clip = Intersect(clip, s.clipStack.back());
            s.clipStack.push_back(clip);
            if (list) list->PushClip(clip);
        }
        for (Transform* child : t.children()) Node(child->gameObject(), m, size, pivot, alpha, blocks);
        // Must mirror the push above, or the clip would leak to the siblings that follow.
        if (masks) {
            s.clipStack.pop_back();
            if (list) list->PopClip();
        }
    }

    void DrawGraphic(Graphic& g, const UiAffine& m, Rect own, float alpha) {
        if (alpha <= 0.0f) return;
        if (m.axisAligned()) {
            const Rect r{m.a * own.x + m.tx, m.d * own.y + m.ty, m.a * own.width, m.d * own.height};
            // The scale passed along is the vertical one, m.d.
            g.Draw(*list, r, alpha, m.d);
            return;
        }
        // Rotated or flipped: draw in own units, then carry the new vertices onto the canvas.
        const std::size_t first = list->vertices().size();
        // The square root of the area factor stands in for a single scale: 2 by 8 gives 4.
        g.Draw(*list, own, alpha, std::sqrt(std::abs(m.a * m.d - m.b * m.c)));
        auto& verts = const_cast<std::vector<CanvasVertex>&>(list->vertices());
        for (std::size_t i = first; i < verts.size(); ++i) verts[i].position = m.Apply(verts[i].position);
    }

    // Places the root to fill the canvas, then walks its children. The root's own position, scale,
    // graphic and mask are not read; of its components only the RectTransform and CanvasGroup
    // count.
    void CanvasTree(Canvas& canvas) {
        GameObject& root = canvas.gameObject();
        if (!root.activeInHierarchy()) return;
        const Vector2 size = Canvas::size();
        UiAffine identity;
        if (RectTransform* rt = root.GetComponent<RectTransform>()) {
            rt->size_ = size;
            rt->toCanvas_ = identity;
            // The root's origin is its pivot: on a canvas 1000 wide, pivot 0.5 puts it at x 500.
            rt->toCanvas_.tx = rt->pivot.x * size.x;
            rt->toCanvas_.ty = rt->pivot.y * size.y;
        }
        bool blocks = true;
        float alpha = 1.0f;
        if (auto* group = root.GetComponent<CanvasGroup>(); group && group->enabled()) {
            alpha = group->alpha;
            blocks = group->blocksRaycasts;
        }
        // The children get the identity and a zero pivot, so their anchors are measured from the
        // canvas corner and not from the root's pivot.
        for (Transform* child : root.transform().children())
            Node(child->gameObject(), identity, size, Vector2(0, 0), alpha, blocks);
    }
};

namespace {

// Rebuilds placement and the raycast list from scratch. Call it after anything that may have
// moved, shown or hidden widgets and before reading a hit or a rectangle.
void RunPass(CanvasDrawList* list) {
    UiState& s = State();
    s.raycast.clear();
    s.clipStack.clear();
    // Sorts a copy, which leaves the registration order intact to settle equal sortingOrder
    // values. Higher orders come last, so they draw on top and are hit first.
    s.sorted.assign(s.canvases.begin(), s.canvases.end());
    // A stable insertion sort: a handful of canvases, and no buffer to allocate each frame.
    for (std::size_t i = 1; i < s.sorted.size(); ++i)
        for (std::size_t j = i; j > 0 && s.sorted[j]->sortingOrder < s.sorted[j - 1]->sortingOrder; --j)
            std::swap(s.sorted[j], s.sorted[j - 1]);
    UiLayout layout{s, list};
    for (Canvas* c : s.sorted) layout.CanvasTree(*c);
}

// Finds the topmost target at a canvas point by reading the last pass backwards, or nullptr.
GameObject* RaycastList(Vector2 p) {
    UiState& s = State();
    for (auto it = s.raycast.rbegin(); it != s.raycast.rend(); ++it) {
        if (it->clipped && !it->clip.Contains(p)) continue;
        // A handler may have hidden the object since the pass.
        if (!it->graphic->gameObject().activeInHierarchy()) continue;
        // Testing in local units keeps the hit exact for turned widgets, where a bounding box
        // would be too large.
        if (it->local.Contains(it->toLocal.Apply(p))) return &it->graphic->gameObject();
    }
    return nullptr;
}

// The first enabled component that is also an H. The dynamic_cast lets H be a handler interface or
// a class such as Selectable.
template <typename H>
H* HandlerOn(GameObject& go) {
    for (const auto& c : go.components())
        if (c->enabled())
            if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

// The first object from `go` upwards that handles H.
template <typename H>
GameObject* HandlerObject(GameObject* go) {
    for (; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
        if (HandlerOn<H>(*go)) return go;
    return nullptr;
}

// Calls only the nearest handler, with no further bubbling, and returns the object that had it, or
// nullptr.
template <typename H, typename F>
GameObject* ExecuteUp(GameObject* go, F&& call) {
    GameObject* target = HandlerObject<H>(go);
    if (target) call(*HandlerOn<H>(*target));
    return target;
}

void EnterExit(PointerState& p, GameObject* now) {
    if (p.data.pointerEnter == now) return;
    GameObject* old = p.data.pointerEnter;
    // Set before the calls, so the handlers already see the new object in the event data.
    p.data.pointerEnter = now;
    // The search climbs from the old object, so going from one child of a button to another gives
    // the button an exit and then an enter.
    if (old) ExecuteUp<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    if (now) ExecuteUp<IPointerEnterHandler>(now, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
}

void HandleEvent(const InputEvent& ev, float toCanvas) {
    UiState& s = State();
    // Ids outside the ten slots share the nearest one: 12 uses slot 9 and -3 uses slot 0, though
    // data.pointerId keeps the real id.
    const int id = Mathf::Clamp(ev.pointerId, 0, static_cast<int>(s.pointers.size()) - 1);
    PointerState& p = s.pointers[static_cast<std::size_t>(id)];
    const Vector2 pos = ev.position * toCanvas;
    p.data.pointerId = ev.pointerId;
    // The first event of a slot has no earlier position to measure from, so its delta is zero.
    p.data.delta = p.active ? pos - p.data.position : Vector2(0, 0);
    p.data.position = pos;
    p.active = true;
    switch (ev.type) {
        case InputEventType::PointerDown: {
            GameObject* hit = RaycastList(pos);
            EnterExit(p, hit);
            p.pressed = true;
            p.pressPixels = ev.position;
            p.data.pressPosition = pos;
            p.data.dragging = false;
            p.data.eligibleForClick = true;
            p.data.delta = {0, 0};
            GameObject* pressed =
                ExecuteUp<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(p.data); });
            // With no down handler the click handler becomes the pressed object, so it can still
            // get its click on release.
            if (!pressed) pressed = HandlerObject<IPointerClickHandler>(hit);
            p.data.pointerPress = pressed;
            // Searched for separately, so the drag may belong to an ancestor of the pressed
            // object, such as a list around a button.
            p.data.pointerDrag = HandlerObject<IDragHandler>(hit);
            break;
        }
        case InputEventType::PointerMove: {
            EnterExit(p, RaycastList(pos));
            if (!p.pressed) break;
            if (p.data.pointerDrag && !p.data.dragging) {
                const Vector2 moved = ev.position - p.pressPixels;
                const float t = static_cast<float>(s.dragThreshold);
                // Compares squares to avoid a root: with threshold 10, a move of (6, 8) gives 100
                // >= 100 and starts the drag. The move that starts it also sends the first OnDrag
                // below.
                if (moved.x * moved.x + moved.y * moved.y >= t * t) {
                    p.data.dragging = true;
                    ExecuteUp<IBeginDragHandler>(p.data.pointerDrag,
                                                 [&](IBeginDragHandler& h) { h.OnBeginDrag(p.data); });
                }
            }
            if (p.data.dragging && p.data.pointerDrag) {
                // When the drag belongs to another object, the pressed one is let go and loses its
                // click. If both are the same object, the click stays possible.
                if (p.data.pointerPress && p.data.pointerPress != p.data.pointerDrag) {
                    ExecuteUp<IPointerUpHandler>(p.data.pointerPress,
                                                 [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
                    p.data.eligibleForClick = false;
                    p.data.pointerPress = nullptr;
                }
                // Tested again because the up handler may have destroyed the drag target.
                if (p.data.pointerDrag)
                    ExecuteUp<IDragHandler>(p.data.pointerDrag, [&](IDragHandler& h) { h.OnDrag(p.data); });
            }
            break;
        }
        case InputEventType::PointerUp: {
            // A release with no press on record, for example after the slots were reset, is
            // ignored.
            if (!p.pressed) break;
            p.pressed = false;
            GameObject* hit = RaycastList(pos);
            if (GameObject* press = p.data.pointerPress) {
                ExecuteUp<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
                // The up handler may have destroyed or replaced things; read the press again.
                if (p.data.pointerPress && p.data.eligibleForClick &&
                    p.data.pointerPress == HandlerObject<IPointerClickHandler>(hit)) {
                    ++s.clicks;
                    ExecuteUp<IPointerClickHandler>(p.data.pointerPress,
                                                    [&](IPointerClickHandler& h) { h.OnPointerClick(p.data); });
                }
            }
            // Runs after any click, while dragging is still set; the fields are cleared only
            // afterwards.
            if (p.data.dragging && p.data.pointerDrag)
                ExecuteUp<IEndDragHandler>(p.data.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(p.data); });
            p.data.dragging = false;
            p.data.pointerPress = nullptr;
            p.data.pointerDrag = nullptr;
            p.data.eligibleForClick = false;
            // A finger that lifts leaves whatever it was over.
            EnterExit(p, nullptr);
            break;
        }
        case InputEventType::PointerExit: {
            EnterExit(p, nullptr);
            // The press and any drag go on, but the release will not count as a click.
            p.data.eligibleForClick = false;
            break;
        }
        default: break;
    }
}

// ---- key and pad focus ----

// A button the focus can rest on: interactable, and the top thing under its own centre (so nothing
// covers it: a panel over a screen takes the focus with it).
bool Focusable(GameObject* go, Rect& rect) {
    if (!go || !go->activeInHierarchy()) return false;
    auto* selectable = HandlerOn<Selectable>(*go);
    auto* rt = go->GetComponent<RectTransform>();
    if (!selectable || !selectable->IsInteractable() || !rt) return false;
    // Reads the matrix of the last pass, so a pass must have run before this.
    rect = Bounds(rt->localToCanvas(), rt->rect());
    if (rect.width <= 0 || rect.height <= 0) return false;
    // The hit is often a label or icon inside the button, so the search climbs to the click
    // handler before comparing.
    return HandlerObject<IPointerClickHandler>(RaycastList(rect.Center())) == go;
}

void GatherCandidates() {
    UiState& s = State();
    s.candidates.clear();
    // Starts from the raycast list, so a button with no raycast target in its subtree is not
    // reachable by key.
    for (const RaycastEntry& e : s.raycast) {
        GameObject* go = HandlerObject<IPointerClickHandler>(&e.graphic->gameObject());
        if (!go || !HandlerOn<Selectable>(*go)) continue;
        bool seen = false;
        // A button with several graphics appears several times in the list but is kept once.
        for (const auto& c : s.candidates) seen = seen || c.object == go;
        Rect r;
        if (!seen && Focusable(go, r)) s.candidates.push_back({go, r});
    }
}

// The nearest button in a direction, preferring ones in line with the current one.
GameObject* Neighbour(Rect from, Vector2 dir) {
    UiState& s = State();
    GameObject* best = nullptr;
    float bestScore = 0;
    const Vector2 c = from.Center();
    for (const auto& cand : s.candidates) {
        if (cand.object == s.focused) continue;
        const Vector2 d = cand.rect.Center() - c;
        const float along = d.x * dir.x + d.y * dir.y;
        // Leaves out buttons behind, or level with the current one to within a unit.
        if (along <= 1.0f) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Lower is better, and sideways distance costs double: going right, a button at (100, 40)
        // scores 180 and loses to one at (150, 0) with 150.
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) {
            best = cand.object;
            bestScore = score;
        }
    }
    return best;
}

// Where the ring starts: the button the layout names first, else the screen's biggest button, which
// is its main action.
GameObject* DefaultFocus() {
    GameObject* best = nullptr;
    float bestArea = 0;
    bool bestFirst = false;
    for (const auto& cand : State().candidates) {
        const float area = cand.rect.width * cand.rect.height;
        const auto* selectable = HandlerOn<Selectable>(*cand.object);
        const bool first = selectable && selectable->focusFirst;
        // focusFirst outranks size. Between equals the area must be larger by more than 1, so near
        // ties keep the earlier button.
        if (!best || (first && !bestFirst) || (first == bestFirst && area > bestArea + 1.0f)) {
            bestFirst = first;
            best = cand.object;
            bestArea = area;
        }
    }
    return best;
}

void PressFocused(Rect rect) {
    UiState& s = State();
    GameObject* go = s.focused;
    // Uses its own event data, so no pointer slot changes; the button gets a click without down or
    // up calls.
    PointerEventData data;
    data.position = data.pressPosition = rect.Center();
    data.pointerPress = data.pointerEnter = go;
    data.eligibleForClick = true;
    ++s.clicks;
    ExecuteUp<IPointerClickHandler>(go, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

void HandleFocusKeys(const std::vector<InputEvent>& events) {
    UiState& s = State();
    bool any = false;
    for (const InputEvent& ev : events) {
        if (ev.type == InputEventType::PointerDown || ev.type == InputEventType::PointerMove) {
            s.focused = nullptr;  // a pointer is in use: no ring until a key comes back
            continue;
        }
        if (ev.type != InputEventType::KeyDown) continue;
        Vector2 dir{0, 0};
        switch (ev.key) {
            case KeyCode::Up: dir = {0, 1}; break;
            case KeyCode::Down: dir = {0, -1}; break;
            case KeyCode::Left: dir = {-1, 0}; break;
            case KeyCode::Right: dir = {1, 0}; break;
            case KeyCode::Return: break;
            // Leaves before the layout below, so other keys cost no pass.
            default: continue;
        }
        // One pass serves the whole batch of keys, with another only after a press.
        if (!any) {
            RunPass(nullptr);
            any = true;
        }
        GatherCandidates();
        Rect rect;
        // Also true when the focused button was hidden, covered or disabled meanwhile, so the ring
        // starts over.
        if (!Focusable(s.focused, rect)) {
            // The first key shows the ring; it does not move or press yet.
            s.focused = DefaultFocus();
            continue;
        }
        if (ev.key == KeyCode::Return) {
            PressFocused(rect);
            RunPass(nullptr);  // the press may open or close screens
        } else if (GameObject* next = Neighbour(rect, dir)) {
            s.focused = next;
        }
    }
}

// The ring's bands reach this far outside the box they go round.
constexpr float kFocusRingReach = 18.0f;

// A white band next to the box and a dark one outside it: the pair reads on the sky, on white panels
// and on the game's pink and red selection frames, which are neither. It breathes gently.
void FocusRingBands(Rect box, double time, CanvasDrawList& list) {
    // Swings between 0.5 and 1, about once a second.
    const float pulse = 0.75f + 0.25f * std::sin(static_cast<float>(time) * 6.0f);
    // Draws four strips of width w outside the box. The top and bottom strips take the corners and
    // the sides stop short of them, so the half-transparent strips do not overlap.
    const auto band = [&](Rect outer, float w, Color col) {
        list.AddImage(nullptr, {outer.x - w, outer.y - w, outer.width + 2 * w, w}, col);
        list.AddImage(nullptr, {outer.x - w, outer.y + outer.height, outer.width + 2 * w, w}, col);
        list.AddImage(nullptr, {outer.x - w, outer.y, w, outer.height}, col);
        list.AddImage(nullptr, {outer.x + outer.width, outer.y, w, outer.height}, col);
    };
    // The gap of 6, the white band of 4 and the dark one of 8 add up to the 18 of kFocusRingReach;
    // change them together.
    const Rect inner{box.x - 6, box.y - 6, box.width + 12, box.height + 12};
    band(inner, 4, Color{1, 1, 1, pulse});
    band({inner.x - 4, inner.y - 4, inner.width + 8, inner.height + 8}, 8, Color{0.08f, 0.1f, 0.18f, pulse});
}

// The box the ring goes round: the button's frame child when it names one, kept on the canvas with
// room for the bands so the ring is always a whole box.
Rect FocusRingBox(GameObject& go, Rect r) {
    if (auto* selectable = HandlerOn<Selectable>(go); selectable && !selectable->focusFrame.empty())
        if (Transform* frame = go.transform().Find(selectable->focusFrame))
            if (auto* rt = frame->gameObject().GetComponent<RectTransform>(); rt && frame->gameObject().activeInHierarchy()) {
                const Rect f = Bounds(rt->localToCanvas(), rt->rect());
                // A frame without area is passed over and the button's own box is kept.
                if (f.width > 0 && f.height > 0) r = f;
            }
    constexpr float reach = kFocusRingReach;
    const Vector2 canvas = Canvas::size();
    // A button at x 0 gets a box from x 18, so its outermost band ends exactly at the canvas edge.
    const float x0 = std::max(r.x, reach), y0 = std::max(r.y, reach);
    const float x1 = std::min(r.x + r.width, canvas.x - reach), y1 = std::min(r.y + r.height, canvas.y - reach);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void DrawFocusRing(CanvasDrawList& list) {
    UiState& s = State();
    Rect r;
    if (!Focusable(s.focused, r)) {
        // A button that can no longer take focus loses it here, and the next key starts from the
        // default.
        s.focused = nullptr;
        return;
    }
    FocusRingBands(FocusRingBox(*s.focused, r), Time::unscaledTime(), list);
}

}  // namespace

// ---- canvas hooks ----

void UiRegisterCanvas(Canvas& canvas) {
    UiState& s = State();
    // Registering twice must not add a second entry, or the tree would be laid out and drawn
    // twice.
    if (std::find(s.canvases.begin(), s.canvases.end(), &canvas) == s.canvases.end()) s.canvases.push_back(&canvas);
    // Attaches once per engine; without a current engine it is left to a later registration.
    if (Engine::HasCurrent() && s.listeningTo != &Engine::Current()) {
        s.listeningTo = &Engine::Current();
        s.listeningTo->AddPhaseListener(&s);
    }
}

void UiUnregisterCanvas(Canvas& canvas) {
    UiState& s = State();
    s.canvases.erase(std::remove(s.canvases.begin(), s.canvases.end(), &canvas), s.canvases.end());
    // The entries may point at graphics under the canvas that is going away.
    s.raycast.clear();
    if (s.canvases.empty()) {
        for (PointerState& p : s.pointers) p = PointerState{};
        // Detaches only if that engine is still the current one, since the stored pointer may
        // outlive it.
        if (s.listeningTo && Engine::HasCurrent() && &Engine::Current() == s.listeningTo)
            s.listeningTo->RemovePhaseListener(&s);
        s.listeningTo = nullptr;
        // Lets a later canvas run even if the frame number equals the last one handled.
        s.lastDrawnFrame = s.lastProcessedFrame = -1;
        // With no canvas left, nothing may keep drawing the last frame's widgets.
        CanvasDrawList::Main().Clear();
    }
}

void UiCanvasUpdate() {
    UiState& s = State();
    if (s.lastProcessedFrame == Time::frameCount()) return;
    // Set before Process, so a nested call during a handler returns at once.
    s.lastProcessedFrame = Time::frameCount();
    EventSystem::Process();
}

void UiCanvasLateUpdate() {
    UiState& s = State();
    if (s.lastDrawnFrame == Time::frameCount()) return;
    s.lastDrawnFrame = Time::frameCount();
    CanvasDrawList& list = CanvasDrawList::Main();
    if (!s.drawListWanted) {
        RunPass(nullptr);
        return;
    }
    // Screen pixels per canvas unit, the inverse of ScreenToCanvasScale; the lower bound of 1
    // guards against a window of height zero.
    list.BeginFrame(static_cast<float>(std::max(1, Screen::height())) / kCanvasReferenceHeight);
    RunPass(&list);
    // After the pass, because it needs the fresh layout and must lie over the widgets.
    if (s.focused) DrawFocusRing(list);
}

void EventSystem::SetDrawListWanted(bool wanted) {
    UiState& s = State();
    if (s.drawListWanted && !wanted) CanvasDrawList::Main().Clear();  // nothing stale is left to draw
    s.drawListWanted = wanted;
}

// ---- EventSystem ----

int EventSystem::pixelDragThreshold() { return State().dragThreshold; }
// Negative values become 0, with which the first move after a press starts a drag.
void EventSystem::SetPixelDragThreshold(int pixels) { State().dragThreshold = std::max(0, pixels); }
float EventSystem::ScreenToCanvasScale() {
    // Canvas units per screen pixel. One factor serves both axes, so the canvas height is fixed
    // and the width follows the screen.
    return kCanvasReferenceHeight / static_cast<float>(std::max(1, Screen::height()));
}
GameObject* EventSystem::Raycast(Vector2 canvasPoint) {
    RunPass(nullptr);
    return RaycastList(canvasPoint);
}
void EventSystem::LayoutAll() { RunPass(nullptr); }
// Unlike the late update, this adds to the list without starting a new frame and draws no focus
// ring.
void EventSystem::DrawAll(CanvasDrawList& list) { RunPass(&list); }
std::int64_t EventSystem::clickCount() { return State().clicks; }
// Points into the shared slot, so its values change with later events. Null for ids outside 0 to 9
// and for slots that have seen no event.
const PointerEventData* EventSystem::pointer(int pointerId) {
    UiState& s = State();
    if (pointerId < 0 || pointerId >= static_cast<int>(s.pointers.size())) return nullptr;
    const PointerState& p = s.pointers[static_cast<std::size_t>(pointerId)];
    return p.active ? &p.data : nullptr;
}

void EventSystem::SetPlayTakesKeys(bool takes) {
    UiState& s = State();
    s.playTakesKeys = takes;
    if (takes) s.focused = nullptr;
}
bool EventSystem::playTakesKeys() { return State().playTakesKeys; }
GameObject* EventSystem::focused() { return State().focused; }
Rect EventSystem::focusRingRect() {
    UiState& s = State();
    Rect r;
    // Works on the last layout and gives an empty rectangle when there is no usable focus.
    if (!Focusable(s.focused, r)) return {};
    const Rect box = FocusRingBox(*s.focused, r);
    return {box.x - kFocusRingReach, box.y - kFocusRingReach, box.width + 2 * kFocusRingReach,
            box.height + 2 * kFocusRingReach};
}

void EventSystem::Process() {
    const auto& events = Input::events();
    // Takes the whole batch before the pointer events, so keys act first whatever their order in
    // the frame.
    if (!State().playTakesKeys) HandleFocusKeys(events);
    bool any = false;
    for (const InputEvent& ev : events)
        if (ev.type == InputEventType::PointerDown || ev.type == InputEventType::PointerUp ||
            ev.type == InputEventType::PointerMove || ev.type == InputEventType::PointerExit) {
            any = true;
            break;
        }
    // Without pointer events the layout passes below are skipped.
    if (!any) return;
    const float toCanvas = ScreenToCanvasScale();
    for (const InputEvent& ev : events) {
        if (ev.type == InputEventType::KeyDown || ev.type == InputEventType::KeyUp || ev.type == InputEventType::Wheel)
            continue;
        // Handlers may show, hide or destroy things: place everything again before each event.
        RunPass(nullptr);
        HandleEvent(ev, toCanvas);
    }
}

std::optional<Vector2> UiScreenCentreOf(const std::string& path) {
    GameObject* go = Scene::Find(path);
    if (!go || !go->activeInHierarchy()) return std::nullopt;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    // The object may have moved or never been placed, so its matrix is refreshed first.
    RunPass(nullptr);
    const Vector2 c = rt->canvasCenter();
    // Dividing undoes the conversion made for events: at 0.5 units per pixel, a centre of (100,
    // 50) is pixel (200, 100).
    return c / EventSystem::ScreenToCanvasScale();
}

Rect RectTransform::canvasRect(bool refreshLayout) {
    // Without the refresh the answer is as old as the last pass; with it, each call lays out all
    // canvases.
    if (refreshLayout) RunPass(nullptr);
    return Bounds(toCanvas_, rect());
}

}  // namespace hl
