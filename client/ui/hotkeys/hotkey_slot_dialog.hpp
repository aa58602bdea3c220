#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/button.hpp"
#include "engine/visual.hpp"

namespace kasdor {

class Label;
class Panel;
class TextField;

// The configuration dialog of one hotkey slot: a layer at level 40 with a backdrop that keeps
// presses from the game below, and a centred panel titled "Atalho %d" holding a scrolled list of
// section titles and option buttons. The bar decides what each option does.
class HotkeySlotDialog : public Layer {
public:
  static constexpr int LAYER = 40;
  static constexpr Vector2 PANEL_SIZE{170, 165};
  static constexpr Color BACKDROP{0, 0, 0, 0.6f};

  struct Entry {
    std::string text;
    bool title = false; // a section title (a label), not an option
    std::string icon;   // assets path; empty for none
    std::optional<Color> tint;
    std::function<void()> on_choose;
  };

  HotkeySlotDialog(Vector2 canvas, const std::string& title, std::vector<Entry> entries);

  Panel& panel() const { return *_panel; }
  Label& title() const { return *_title; }
  // The option buttons, in list order, and one by its text (null when none).
  const std::vector<Button*>& options() const { return _options; }
  Button* option(std::string_view text) const;

private:
  Panel* _panel = nullptr;
  Label* _title = nullptr;
  std::vector<Button*> _options;
};

// The prompt for the character an ally spell heals: a layer at level 41 over the dialog with the
// same backdrop, a title "Heal who? (%s)", a name field with the keyboard focus and "Confirm".
// Confirm (or Enter) hands the trimmed name on; an empty name keeps the prompt open.
class HotkeyAllyPrompt : public Layer {
public:
  static constexpr int LAYER = 41;
  static constexpr Vector2 PANEL_SIZE{170, 74};

  HotkeyAllyPrompt(Vector2 canvas, const std::string& spell_name, const std::string& current_name,
                   std::function<void(const std::string&)> on_confirm);

  Panel& panel() const { return *_panel; }
  Label& title() const { return *_title; }
  TextField& field() const { return *_field; }
  Button& confirm_button() const { return *_confirm; }
  // What Confirm and Enter do.
  void confirm();

  static std::string trimmed(std::string_view text);

protected:
  void on_ready() override;

private:
  Panel* _panel = nullptr;
  Label* _title = nullptr;
  TextField* _field = nullptr;
  Button* _confirm = nullptr;
  std::function<void(const std::string&)> _on_confirm;
};

} // namespace kasdor
