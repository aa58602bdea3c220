/*
 * Fills a screen with sample widgets set to fixed states. A new scene becomes the screen's current
 * one, a layer is put on it, and one builder lays out a framed panel in three columns plus an open
 * dialog, while the other places a character with overhead markers and floating texts straight in
 * the scene. The scene has to be current before the controls are built, because the dialog's layer
 * is attached through the screen and not through the layer passed in. The opacity pass comes last
 * so that it meets the finished tree.
 */
#include "client/app/widget_gallery.hpp"

#include "client/markers/floating_labels.hpp"
#include "client/markers/overhead_indicators.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "engine/button.hpp"
#include "engine/color_picker.hpp"
#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "engine/modal_dialog.hpp"
#include "engine/option_list.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/scroll_area.hpp"
#include "engine/shape.hpp"
#include "engine/slider.hpp"
#include "engine/tab_container.hpp"
#include "engine/text_field.hpp"

namespace kasdor {

namespace {

// The position is in the parent's coordinates. The parent keeps the label, and the returned
// reference lets a caller adjust it further.
Label& caption(Node& parent, const std::string& text, Vector2 at) {
  auto& l = parent.add<Label>(text);
  l.set_font_size(5);
  l.set_font_color({0.75f, 0.75f, 0.75f, 1});
  l.set_position(at);
  return l;
}

// The screen must already have its current scene when this runs, since the dialog layer near the
// end is added to it.
void build_controls(Screen& screen, Layer& hud) {
  auto theme = SharedTheme::load();
  auto& frame = hud.add<Panel>("Gallery");
  frame.set_theme(theme);
  // The frame is 312 wide and its three columns are 96 each, starting at 6, 108 and 210. That
  // leaves 6 between columns (6 + 96 = 102, then 108) and 6 at the right edge (210 + 96 = 306).
  frame.set_rect({4, 4, 312, 110});
  // This is a copy of the theme's box, so the uneven borders belong to this frame alone and other
  // panels with the same theme keep theirs.
  StyleBox fb = theme->box("panel");
  fb.border_left = 3; // a border of its own width on each side
  fb.border_top = 1;
  fb.border_right = 1;
  fb.border_bottom = 2;
  frame.set_style(fb);

  // Column 1: labels, buttons, check box, text fields.
  auto& col = frame.add<VBox>("Column1");
  col.set_rect({6, 4, 96, 0});
  col.set_separation(2);
  auto& title = col.add<Label>("Widgets");
  title.set_font_size(9);
  title.set_outline(1);
  title.set_font_color({1.0f, 0.85f, 0.2f, 1});
  auto& wrapped = col.add<Label>("A label wraps its text at word boundaries.");
  wrapped.set_font_size(5);
  wrapped.set_wrap(Label::Wrap::WORD_SMART);
  auto& row = col.add<HBox>("Buttons");
  row.set_separation(2);
  // There are two ways to a themed button: create_button returns one that still has to be added,
  // while apply_to dresses one that the row already holds.
  row.add_child(ButtonThemeUtils::create_button("OK", 6));
  auto& toggled = row.add<Button>("On");
  ButtonThemeUtils::apply_to(toggled, 6);
  // Toggle mode is switched on before the pressed state, so the sample stands as a button that
  // stays down.
  toggled.set_toggle_mode(true);
  toggled.set_pressed_no_signal(true);
  auto& off = row.add<Button>("Off");
  ButtonThemeUtils::apply_to(off, 6);
  off.set_disabled(true);
  auto& icon = col.add<Button>("Skull");
  ButtonThemeUtils::apply_to(icon, 6);
  icon.set_icon(SkullIndicator::SKULL_ICON_TEXTURE);
  icon.set_icon_size({7, 7});
  icon.set_tooltip_text("A button with an icon");
  auto& check = col.add<CheckBox>("Minimap");
  check.set_font_size(6);
  check.set_pressed_no_signal(true);
  // Left unticked beside the ticked one above, so both states can be compared.
  col.add<CheckBox>("Enemies on Minimap").set_font_size(6);
  auto& name = col.add<TextField>("Name");
  name.set_font_size(6);
  name.set_placeholder("Character name");
  // The name field stays empty to show its placeholder; this one is filled to show how hidden text
  // is drawn.
  auto& pass = col.add<TextField>("Password");
  pass.set_font_size(6);
  pass.set_secret(true);
  pass.set_text("secret");

  // Column 2: slider, progress, option list, colour, grid, scroll area.
  auto& col2 = frame.add<VBox>("Column2");
  col2.set_rect({108, 4, 96, 0});
  auto& size_label = col2.add<Label>("Size: 100%");
  size_label.set_font_size(6);
  auto& slider = col2.add<Slider>();
  // Steps of 25 from 50 to 150 give five stops: 50, 75, 100, 125 and 150. The starting value 100
  // is one of them and agrees with the fixed text of the label above.
  slider.set_range(50, 150, 25);
  slider.set_value_no_signal(100);
  slider.set_custom_minimum_size({0, 8});
  auto& hp = col2.add<ProgressBar>("Hp");
  hp.set_custom_minimum_size({0, 7});
  hp.set_value(70);
  hp.set_fill_color({0.8f, 0.15f, 0.15f, 1});
  auto& mana = col2.add<ProgressBar>("Mana");
  mana.set_custom_minimum_size({0, 7});
  mana.set_font_size(5);
  mana.set_value(40);
  mana.set_fill_color({0.2f, 0.35f, 0.9f, 1});
  mana.set_show_percentage(true);
  auto& opts = col2.add<HBox>("Options");
  auto& mode = opts.add<OptionList>();
  mode.set_font_size(6);
  mode.add_item("Floating");
  mode.add_item("Fixed");
  // The list takes the width left over in the row, while the colour button beside it asks for just
  // 14.
  mode.set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  auto& colour = opts.add<ColorPickerButton>(Color{0.3f, 0.55f, 1.0f, 1});
  colour.set_custom_minimum_size({14, 0});
  // Eight buttons in four columns make two rows, 1 to 4 and 5 to 8. Four minimum widths of 22 come
  // to 88, which leaves 8 of the column's 96 for the gaps.
  auto& grid = col2.add<GridBox>(4, "Grid");
  for (int i = 1; i <= 8; ++i) {
    auto& b = grid.add<Button>(std::to_string(i));
    ButtonThemeUtils::apply_to(b, 6);
    b.set_custom_minimum_size({22, 0});
  }
  auto& scroll = col2.add<ScrollArea>();
  // The area must stay lower than its list or there is nothing to scroll: eight rows at font size
  // 6 need at least 48 against the 30 given here.
  scroll.set_custom_minimum_size({0, 30});
  auto& list = scroll.add<VBox>("List");
  list.set_separation(0);
  for (int i = 1; i <= 8; ++i) {
    auto& l = list.add<Label>("Scroll row " + std::to_string(i));
    l.set_font_size(6);
  }

  // Column 3: tabs with rich text.
  auto& tabs = frame.add<TabContainer>();
  tabs.set_font_size(6);
  tabs.set_rect({210, 4, 96, 62});
  auto& chat = tabs.add<Panel>("Chat");
  auto& rich = chat.add<RichText>();
  rich.set_font_size(6);
  rich.set_rect({3, 3, 90, 0});
  rich.append_markup("[b]Guild[/b] [color=gold]Ana:[/color] ");
  // Goes in through add_text and not append_markup, so the brackets are shown as typed instead of
  // turning the word bold.
  rich.add_text("hi [b]all[/b]");
  rich.append_markup("\n[color=green]online[/color] [color=grey]offline[/color] "
                     "[color=red]refused[/color]");
  tabs.add<Panel>("Friends");
  tabs.add<Panel>("Guild");

  // Shapes.
  auto& shapes = frame.add<Visual>("Shapes");
  shapes.set_position({210, 80});
  caption(frame, "shapes", {210, 72});
  auto& rect = shapes.add<Shape>(Shape::Kind::RECT);
  rect.set_rect({0, 0, 14, 10});
  rect.set_fill({0.2f, 0.7f, 0.25f, 1});
  rect.set_outline({1, 1, 1, 1}, 1);
  auto& disc = shapes.add<Shape>(Shape::Kind::CIRCLE);
  disc.set_circle({24, 5}, 5);
  disc.set_fill({1, 0.6f, 0.1f, 1});
  auto& line = shapes.add<Shape>(Shape::Kind::LINES);
  // The same three corners as the polygon below, 18 further left, so a line and a filled area can
  // be compared.
  line.set_points({{34, 10}, {40, 0}, {46, 10}});
  line.set_fill({0.3f, 0.9f, 1, 1});
  auto& poly = shapes.add<Shape>(Shape::Kind::POLYGON);
  poly.set_points({{52, 10}, {58, 0}, {64, 10}});
  poly.set_fill({0.6f, 0.2f, 0.8f, 1});
  auto& image = frame.add<ImageBox>(SkullIndicator::SKULL_ICON_TEXTURE);
  image.set_rect({210, 94, 14, 14});
  auto& faded = shapes.add<Visual>("Faded");
  faded.set_modulate({1, 1, 1, 0.35f}); // opacity carries to the whole subtree
  auto& fr = faded.add<Shape>(Shape::Kind::RECT);
  fr.set_rect({70, 0, 14, 10});
  fr.set_fill({1, 1, 1, 1});

  // The modal dialog, open, with a light backdrop so the gallery stays readable.
  auto& dialogs = screen.current_scene()->add<Layer>(41, "Dialogs");
  auto& dialog = dialogs.add<ModalDialog>(Vector2{90, 34});
  dialog.set_backdrop({0, 0, 0, 0.15f});
  // The dialog hangs under its own layer and not under the frame, so it has to be given the theme
  // separately.
  dialog.panel().set_theme(theme);
  // With all four anchors at 1 the offsets count back from the bottom right corner. The width is
  // 100 - 10 = 90 and the height 44 - 10 = 34, the size passed to the constructor; change them
  // together.
  dialog.panel().set_anchors(1, 1, 1, 1);
  dialog.panel().set_offsets(-100, -44, -10, -10);
  auto& msg = dialog.panel().add<Label>("Leave the game?");
  msg.set_font_size(6);
  msg.set_position({6, 4});
  auto yes = ButtonThemeUtils::create_button("Logout", 6);
  yes->set_rect({6, 16, 36, 12});
  dialog.panel().add_child(yes);
  dialog.open();
}

void build_hud_widgets(Node& world) {
  // A stand-in character with its overhead widgets, below the panels.
  auto& who = world.add<Visual>("Character");
  // The children are placed around this point, which is the character's foot: the body's circle
  // reaches from 16 above it down to 0, and the name and markers lie higher still at negative y.
  who.set_position({90, 172});
  auto& body = who.add<Shape>(Shape::Kind::CIRCLE);
  body.set_circle({0, -8}, 8);
  body.set_fill({0.55f, 0.4f, 0.25f, 1});
  auto& name = who.add<Label>("Ana [Lv 7]");
  name.set_font_size(8);
  name.set_outline(2);
  name.set_h_align(HAlign::CENTER);
  name.set_rect({-20, -55, 40, 12});
  name.set_font_color(SupporterIndicator::name_color(true));
  // The three markers are given the same height, -44, just under the name, whose box starts at
  // -55. Each is shown and then added to the character.
  auto skull = SkullIndicator::make(-44);
  skull->set_modulate(SkullIndicator::tint_for(4));
  skull->show();
  who.add_child(skull);
  auto pz = PZIndicator::make(-44);
  pz->show();
  who.add_child(pz);
  auto lp = LoginProtectIndicator::make(-44);
  lp->show();
  who.add_child(lp);
  // These positions belong to the scene and not to the character: 112, 150 is a little up and
  // right of its foot at 90, 172. The second label shows the case of an amount of 0.
  DamageLabels::spawn(&who, 27, {1, 1, 0, 1}, {112, 150});
  DamageLabels::spawn(&who, 0, {1, 1, 1, 1}, {20, 160});
  MessageLabels::spawn_text(&who, "Ana: anyone selling a shield?", {0.4f, 1.0f, 0.4f, 1},
                            {165, 170});
}

} // namespace

void WidgetGallery::build(Screen& screen) {
  auto scene = std::make_shared<Visual>("GalleryScene");
  screen.change_scene(scene);
  auto& hud = scene->add<Layer>(1, "Hud");
  build_controls(screen, hud);
  build_hud_widgets(*scene);
  ButtonThemeUtils::apply_opacity_to_tree(scene.get(), 1.0f);
}

} // namespace kasdor
