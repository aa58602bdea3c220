/*
 * Lets the player pick a look from a row of buttons and shows the current choice in a preview, a
 * label and the button tints. A press sends the look's id to the server and then redraws through
 * _refresh_outfit_preview, which resolves the "Default" id to the player's vocation before
 * choosing sprites. The constructor only builds the controls: the label stays blank and no button
 * is tinted until that refresh is first called.
 */
#include "client/ui/settings/outfit_tab.hpp"

#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/settings/frame_picture.hpp"
#include "client/ui/settings/settings_controls.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "engine/fonts.hpp"
#include "engine/painter.hpp"
#include "shared/data/vocation_data.hpp"

namespace kasdor {

namespace {

constexpr Vector2 LOOK_BUTTON_MIN{32, 32};
constexpr Vector2 PREVIEW_MIN{32, 32};

// A button's text and the id that its press sends.
struct Look {
  const char* text;
  std::int64_t id;
};
// The texts are the tab's own wording and differ from the constant names, as with "Archer" for
// PALADIN and "Healer" for DRUID. Ids must be distinct, since they key _outfit_buttons.
constexpr Look LOOKS[] = {{"Default", OutfitTab::OUTFIT_DEFAULT},
                          {"Knight", VocationData::KNIGHT},
                          {"Archer", VocationData::PALADIN},
                          {"Healer", VocationData::DRUID},
                          {"Sorcerer", VocationData::SORCERER}};

// A look button: the look's first idle frame fitted above the text.
class LookButton : public Button {
public:
  explicit LookButton(std::string text) : Button(std::move(text), "LookButton") {}
  FramePicture* picture = nullptr;

  // Reserves one text line at the bottom of the content area and gives the picture the rest: with
  // 28 units of height and a line of 8, the picture gets 20. Without a picture the text is centred
  // vertically instead.
  void draw(Painter& p) override {
    StyleBox b = style(draw_state());
    Rect2 r{0, 0, size().x, size().y};
    b.draw(p, r);
    Rect2 content = b.content_rect(r);
    TextStyle s = text_style();
    float lh = p.fonts().line_height(s);
    if (picture)
      picture->draw_into(p, {content.x, content.y, content.w, content.h - lh});
    Vector2 t = p.fonts().measure(s, text());
    float text_y = picture ? content.y + content.h - lh : content.y + (content.h - lh) / 2;
    p.text({content.x + (content.w - t.x) / 2, text_y}, s, text(), font_color());
  }
};

} // namespace

// OUTFIT_DEFAULT would also land in the Knight's case, so callers resolve it to a vocation first.
std::string OutfitTab::sprite_frames_for(std::int64_t look) {
  switch (look) {
  case VocationData::PALADIN:
    return "entities/paladin_sprite_frames";
  case VocationData::DRUID:
    return "entities/druid_sprite_frames";
  case VocationData::SORCERER:
    return "entities/sorcerer_sprite_frames";
  default:
    return "entities/knight_sprite_frames";
  }
}

OutfitTab::OutfitTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  page.set_separation(3);
  page.add_child(SettingsControls::label("Choose your look:"));
  auto preview = std::make_shared<FramePicture>("OutfitPreview");
  preview->set_custom_minimum_size(PREVIEW_MIN);
  _outfit_preview = preview.get();
  page.add_child(preview);
  auto current = SettingsControls::label("");
  current->set_h_align(HAlign::CENTER);
  _outfit_current_label = current.get();
  page.add_child(current);
  auto grid = std::make_shared<GridBox>(5, "Looks");
  grid->set_separation(2, 2);
  for (const Look& look : LOOKS) {
    auto button = std::make_shared<LookButton>(look.text);
    ButtonThemeUtils::apply_to(*button, SettingsControls::FONT_SIZE);
    button->set_custom_minimum_size(LOOK_BUTTON_MIN);
    button->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
    // "Default" has no fixed sprite set, as it depends on the player's vocation, so its button
    // shows text only.
    if (look.id != OUTFIT_DEFAULT) {
      auto picture = std::make_shared<FramePicture>("Picture");
      // Hidden so that it does not paint itself as a child; LookButton::draw paints it at the
      // place it works out.
      picture->hide();
      picture->show_first_frame(sprite_frames_for(look.id), IDLE_CLIP);
      button->picture = picture.get();
      button->add_child(picture);
    }
    std::int64_t id = look.id;
    button->pressed.connect(button->lifetime(), [this, id] { press(id); });
    _outfit_buttons[id] = button.get();
    grid->add_child(button);
  }
  page.add_child(grid);
}

// Without a client nothing is sent, but the preview still follows the press.
void OutfitTab::press(std::int64_t outfit) {
  if (NetworkClient* c = _panel.client())
    c->send_set_outfit_request(outfit);
  _refresh_outfit_preview(outfit);
}

// Without a stats manager the vocation counts as Knight and the name in the brackets stays empty.
void OutfitTab::_refresh_outfit_preview(std::int64_t outfit_id) {
  StatsManager* stats = _panel.stats();
  std::int64_t vocation = stats ? stats->current_vocation() : VocationData::KNIGHT;
  std::int64_t shown = outfit_id != OUTFIT_DEFAULT ? outfit_id : vocation;
  _outfit_preview->show_first_frame(sprite_frames_for(shown), IDLE_CLIP);
  if (outfit_id == OUTFIT_DEFAULT) {
    std::string name = stats ? std::string(VocationData::display_name(vocation)) : std::string{};
    _outfit_current_label->set_text("Current: Default (" + name + ")");
  } else {
    _outfit_current_label->set_text("Current: " +
                                    std::string(VocationData::display_name(outfit_id)));
  }
  // An id that matches no button leaves them all neutral.
  for (auto& [id, button] : _outfit_buttons)
    SettingsControls::tint(*button, id == outfit_id ? SELECTED_TINT : NEUTRAL_TINT);
}

} // namespace kasdor
