/*
 * Builds a square item button from a dictionary entry: an image or a short text, a count badge
 * when needed, and the press handler. The button comes back without a parent, for the caller to
 * place.
 */
#include "client/ui/trade/trade_item_slot.hpp"

#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "engine/utf8.hpp"
#include "platform/readers.hpp"

namespace kasdor {

std::shared_ptr<Button> TradeItemSlot::build(const Dictionary& entry, const std::string& icon_path,
                                             std::function<void()> action) {
  const std::string name = readers::read_string(entry, "name");
  auto button = std::make_shared<Button>();
  button->set_custom_minimum_size({SIZE, SIZE});
  button->set_size({SIZE, SIZE});
  button->set_focus_mode(Control::FocusMode::NONE);
  if (!icon_path.empty()) {
    auto& icon = button->add<ImageBox>(icon_path, "Icon");
    icon.set_rect({ICON_MARGIN, ICON_MARGIN, SIZE - 2 * ICON_MARGIN, SIZE - 2 * ICON_MARGIN});
    icon.set_stretch(ImageBox::Stretch::KEEP_ASPECT);
    // The image covers most of the button, so it must ignore the mouse for presses to reach the
    // button beneath.
    icon.set_mouse_filter(Control::MouseFilter::IGNORE);
  } else {
    button->set_text(utf8::substr(name, 0, 3));
    button->set_font_size(TEXT_FONT_SIZE);
  }
  // A missing quantity counts as 1 and so gets no badge.
  const std::int64_t quantity = readers::read_int(entry, "quantity", 1);
  if (quantity > 1) {
    auto& badge = button->add<Label>(std::to_string(quantity), "Quantity");
    // With SIZE 18 the badge fills y 11 to 18 and ends one unit short of the right edge.
    badge.set_rect({0, SIZE - 7, SIZE - 1, 7});
    badge.set_h_align(HAlign::RIGHT);
    badge.set_font_size(5);
    badge.set_font_color(BADGE_COLOR);
    badge.set_outline(1);
    badge.set_mouse_filter(Control::MouseFilter::IGNORE);
  }
  // The connection lives as long as the button itself; an empty action connects nothing.
  if (action)
    button->pressed.connect(button->lifetime(), std::move(action));
  return button;
}

} // namespace kasdor
