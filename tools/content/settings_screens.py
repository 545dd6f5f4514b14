#!/usr/bin/env python3
"""The settings rows and the language panel as UI templates (Prefabs/UI/Settings Rows.json and
Prefabs/UI/Language Panel.json), and their places in the canvas (Prefabs/UI/Canvas.json).

Run from the repository root; rewrites the three files byte for byte the same on every run."""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
PREFABS = os.path.join(ROOT, "Prefabs", "UI")
WHITE = [1, 1, 1, 1]
BLACK = [0, 0, 0, 1]


def rect(pos, size, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(offset_min=(0, 0), offset_max=(0, 0)):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "offsetMin": list(offset_min), "offsetMax": list(offset_max)}


def image(sprite, color=WHITE, raycast=True, sliced=True):
    c = {"type": "Image", "color": color, "raycastTarget": raycast, "sprite": sprite}
    if sliced:
        c["imageType"] = "Sliced"
    return c


def text(size, color=WHITE, align="MiddleCenter", value=""):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
            "horizontalOverflow": "Wrap", "bestFit": True, "bestFitMinSize": 22}


def row_button(name, component, pos, icon, term=None, extra_children=(), fields=None, sprite="Textures/UI/Btn_Sky"):
    comp = {"type": component}
    comp.update(fields or {})
    children = [
        {"name": "Icon", "components": [rect((-130, 0), (84, 84)), image(icon, raycast=False, sliced=False)]},
    ]
    if term:
        children.append({"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [100, 8],
             "offsetMax": [-16, -8]},
            text(38), {"type": "LocalizedText", "term": term}]})
    children.extend(extra_children)
    return {"name": name, "components": [rect(pos, (380, 130)), image(sprite), {"type": "Button", "onClick": component + ".OnClick"}, comp],
            "children": children}


def switch(name, component, on_icon, off_icon, term):
    """A switch like the music and sound ones: a square button whose icon shows its state, its name below."""
    here = "Settings Panel/Window/" + name
    return {"name": name, "components": [
        rect((0, 0), (220, 220)), image("Textures/UI/Btn_Sky"), {"type": "Button", "onClick": component + ".OnClick"},
        {"type": component, "turnOnSprite": on_icon, "turnOffSprite": off_icon, "img": here + "/Icon"}],
        "children": [
            {"name": "Icon", "components": [rect((0, 20), (120, 120)), image(on_icon, raycast=False, sliced=False)]},
            {"name": "Label", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                 "anchoredPosition": [0, 14], "sizeDelta": [0, 60]},
                {"type": "Text", "text": "", "fontSize": 40, "color": WHITE, "alignment": "MiddleCenter",
                 "horizontalOverflow": "Overflow"},
                {"type": "LocalizedText", "term": term}]},
        ]}


def settings_rows():
    col = 200
    ys = [10, -135, -280, -425, -570]
    price = {"name": "Price", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
         "anchoredPosition": [50, 6], "sizeDelta": [-120, 44]}, text(30, [1, 0.95, 0.6, 1])]}
    name_label = {"name": "Name", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [100, 8], "offsetMax": [-16, -8]},
        text(36)]}
    rows = [
        row_button("Remove Ads Btn", "KSUISettingRemoveAdsBtn", (-col, ys[0]), "Textures/UI/Icon_RemoveAds",
                   "UI/Remove Ads", [price], {"priceText": "./Price"}, "Textures/UI/Btn_Pink"),
        row_button("Restore Purchases Btn", "KSUIRestorePurchasesBtn", (col, ys[0]), "Textures/UI/Icon_Restore",
                   "UI/Restore Purchases"),
        row_button("Language Btn", "KSUISettingLanguageBtn", (-col, ys[1]), "Textures/UI/Icon_Language", "UI/Language"),
        row_button("Data Protection Btn", "KSUISettingDataProtectionBtn", (col, ys[1]), "Textures/UI/Icon_Privacy",
                   "UI/Data Protection"),
        row_button("Site Btn", "KSUIKESTROSiteBtn", (-col, ys[2]), "Textures/UI/Icon_Web", "UI/Website"),
        row_button("Store Btn", "KSUIKESTROStoreBtn", (col, ys[2]), "Textures/UI/Icon_MoreGames", "UI/More Games"),
        row_button("Rate Btn", "KSUIRateUsBtn", (-col, ys[3]), "Textures/UI/Icon_Rate", "UI/Rate Us"),
        row_button("Share Btn", "KSUIShareBtn", (col, ys[3]), "Textures/UI/Icon_Share", "UI/Share"),
        row_button("Like Btn", "KSUIFbLikeBtn", (-col, ys[4]), "Textures/UI/Icon_Like", "UI/Like Us"),
        row_button("Player Name Btn", "KSUISettingPlayerNameBtn", (col, ys[4]), "Textures/UI/Icon_Friends", None,
                   [name_label], {"nameText": "./Name"}),
        row_button("Sign Out Btn", "KSUIGameServiceSignOutBtn", (0, -690), "Textures/UI/Icon_Back", "UI/Sign Out",
                   sprite="Textures/UI/Btn_Grey"),
    ]
    return {"name": "Rows", "components": [stretch()], "children": rows}


def language_panel(languages):
    items = []
    for lang in languages:
        items.append({"name": lang["name"], "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 0], "sizeDelta": [700, 120]},
            {"type": "Toggle", "isOn": False}, {"type": "KSUILanguageScrollItemBtn"}],
            "children": [
                {"name": "Bg", "components": [stretch(), image("Textures/UI/Btn_White", [0.75, 0.75, 0.75, 1])]},
                {"name": "Label", "components": [stretch(), text(50, BLACK, value=lang["nativeName"])]},
            ]})
    scroll = "Window/Scroll View"  # paths inside a template start at its own root
    return {"name": "Language Panel", "components": [
        stretch(), {"type": "CanvasGroup", "alpha": 1}, image("Textures/UI/Dim", [0, 0, 0, 0.5], sliced=False),
        {"type": "KSUILanguagePanel", "scrollView": scroll}],
        "children": [{"name": "Window", "components": [rect((0, 0), (860, 1500)), image("Textures/UI/Panel_Bg")],
                      "children": [
                          {"name": "Title", "components": [
                              {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                               "anchoredPosition": [0, -50], "sizeDelta": [-60, 90]},
                              {"type": "Text", "text": "", "fontSize": 56, "color": BLACK, "alignment": "MiddleCenter",
                               "horizontalOverflow": "Overflow"},
                              {"type": "LocalizedText", "term": "UI/Language"}]},
                          {"name": "Scroll View", "components": [
                              stretch((40, 40), (-40, -170)),
                              {"type": "ScrollRect", "content": "./Viewport/Content",
                               "viewport": "./Viewport", "horizontal": False, "vertical": True},
                              {"type": "KSUILanguageScrollView"}],
                           "children": [{"name": "Viewport", "components": [stretch(), {"type": "RectMask2D"},
                                                                             image("Textures/UI/Dim", [0, 0, 0, 0.02], sliced=False)],
                                         "children": [{"name": "Content", "components": [
                                             {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                              "pivot": [0.5, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
                                             {"type": "GridLayoutGroup", "cellSize": [700, 120], "spacing": [0, 20],
                                              "padding": [40, 40, 20, 20], "constraintCount": 1, "fitHeight": True}],
                                             "children": items}]}]},
                      ]}]}


def find(node, name):
    if node.get("name") == name:
        return node
    for ch in node.get("children", []):
        r = find(ch, name)
        if r:
            return r
    return None


def write(path, obj):
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(obj, indent=1, ensure_ascii=False) + "\n")


def main():
    with open(os.path.join(ROOT, "Localization", "Terms.json"), encoding="utf-8") as f:
        languages = json.load(f)["languages"]
    write(os.path.join(PREFABS, "Settings Rows.json"), settings_rows())
    write(os.path.join(PREFABS, "Language Panel.json"), language_panel(languages))

    canvas_path = os.path.join(PREFABS, "Canvas.json")
    with open(canvas_path, encoding="utf-8") as f:
        canvas = json.load(f)
    settings = find(canvas, "Settings Panel")
    panel = next(c for c in settings["components"] if c["type"] == "KSUISettingsPanel")
    here = "Settings Panel/Window/Rows/"
    panel.update({"bgImg": "Settings Panel/Window", "removeAdsBtn": here + "Remove Ads Btn",
                  "restorePurchasesBtnObj": here + "Restore Purchases Btn",
                  "gameServiceSignOutBtnObj": here + "Sign Out Btn", "playerNameBtn": here + "Player Name Btn"})
    window = find(settings, "Window")
    next(c for c in window["components"] if c["type"] == "RectTransform")["sizeDelta"] = [900, 1520]

    def place(name, y, anchor_y=0.5):
        r = next(c for c in find(window, name)["components"] if c["type"] == "RectTransform")
        r["anchoredPosition"][1] = y
        r["anchorMin"][1] = r["anchorMax"][1] = anchor_y

    # The ghost's switch joins the music and sound switches, three across.
    window["children"] = [c for c in window["children"] if c.get("name") != "Ghost Btn"]
    at = next(i for i, c in enumerate(window["children"]) if c.get("name") == "SFX Btn")
    window["children"].insert(at + 1, switch("Ghost Btn", "KSUISettingGhostBtn", "Textures/UI/Icon_GhostOn",
                                             "Textures/UI/Icon_GhostOff", "UI/Ghost"))
    panel["ghostBtn"] = "Settings Panel/Window/Ghost Btn"

    def place_x(name, x):
        next(c for c in find(window, name)["components"] if c["type"] == "RectTransform")["anchoredPosition"][0] = x

    # Top to bottom: the sound and ghost switches, the controls row with its message, then the rows.
    for name, x in (("BGM Btn", -270), ("SFX Btn", 0), ("Ghost Btn", 270)):
        place(name, 525)
        place_x(name, x)
    place("Controls Title", 370)
    for name in ("Jump Key Btn", "Left Key Btn", "Right Key Btn", "Pause Key Btn"):
        place(name, 240)
    place("Controls Message", 120)
    # Restore purchases is one of the rows.
    window["children"] = [c for c in window["children"] if c.get("name") != "Restore Purchases Btn"]
    window["children"] = [c for c in window["children"] if c.get("prefab") != "Prefabs/UI/Settings Rows"]
    window["children"].append({"prefab": "Prefabs/UI/Settings Rows"})
    ui = canvas["children"]
    ui[:] = [c for c in ui if c.get("prefab") != "Prefabs/UI/Language Panel"]
    at = next(i for i, c in enumerate(ui) if c.get("name") == "Settings Panel")
    ui.insert(at + 1, {"prefab": "Prefabs/UI/Language Panel"})
    write(canvas_path, canvas)


if __name__ == "__main__":
    main()
