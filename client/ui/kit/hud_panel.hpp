#pragma once

namespace kasdor {

// A closable HUD panel. The player scene closes every open one before another opens, and fades
// them all together with the "UI Opacity" setting.
class HudPanel {
public:
  virtual ~HudPanel() = default;
  // Hides what the panel shows.
  virtual void close() = 0;
  // The alpha of what the panel shows; everything inside fades with it.
  virtual void set_ui_opacity(float alpha) = 0;
};

} // namespace kasdor
