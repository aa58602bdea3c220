/*
 * Builds the vocation panel's controls in one box, making the four vocation buttons through a
 * shared helper.
 */
#include "client/ui/npc/vocation_panel.hpp"

#include "shared/data/vocation_data.hpp"

namespace kasdor {

VocationPanel::VocationPanel() : NpcPanelView("VocationPanel") {
  current_vocation_label = &add_label(box(), "CurrentVocationLabel");
  // The caption comes from the vocation data while the node name is fixed, so renaming a vocation
  // there changes only the caption.
  auto vocation_button = [this](const char* name, std::int64_t vocation) {
    return &add_button(box(), name, std::string(VocationData::display_name(vocation)));
  };
  knight_button = vocation_button("KnightButton", VocationData::KNIGHT);
  paladin_button = vocation_button("PaladinButton", VocationData::PALADIN);
  druid_button = vocation_button("DruidButton", VocationData::DRUID);
  sorcerer_button = vocation_button("SorcererButton", VocationData::SORCERER);
  message_label = &add_message(box(), "MessageLabel");
  close_button = &add_button(box(), "CloseButton", "Close");
}

} // namespace kasdor
