/*
 * Keeps the bars and texts for health, mana, experience, level and skills in step with the stats
 * manager, and carries potion use to the server and back. on_start_up is called once per start
 * step and binds the scene, connects signals, finds widgets and fills the first values. After that
 * the signals drive the display. A potion only sends a request; stats and backpack change when the
 * result arrives. Widgets and callbacks may be absent, so each is tested before use.
 */
#include "client/ui/hud/hud_bars_component.hpp"

#include <cctype>
#include <cmath>

#include "client/audio/audio_manager.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/ui/hud/hud_layout.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "client/ui/hud/status_texts.hpp"
#include "engine/particles.hpp"
#include "engine/screen.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {

// Converting NaN or infinity to an integer is undefined, so both become 0. Other values lose their
// fraction: 99.9 gives 99.
std::int64_t whole(double v) { return std::isfinite(v) ? static_cast<std::int64_t>(v) : 0; }

void set_bar(ProgressBar* bar, double max_value, double value) {
  if (!bar)
    return;
  // The range is set before the value, so a value above the old maximum already meets the new one.
  // A non-finite maximum gives an empty range from 0 to 0.
  bar->set_range(0, std::isfinite(max_value) ? max_value : 0);
  bar->set_value(value);
}

void set_text(Label* label, std::string text) {
  if (label)
    label->set_text(std::move(text));
}

} // namespace

HudBarsComponent::HudBarsComponent() : level_up_particles_scene(make_level_up_burst) {}

// Marking the ports as given keeps on_start_up from binding a scene or searching for widgets, so
// what was passed in here stays in place.
HudBarsComponent::HudBarsComponent(StatsManager& stats, Widgets widgets, Ports ports)
    : level_up_particles_scene(make_level_up_burst), _stats(&stats), _w(widgets),
      _ports(std::move(ports)), _ports_given(true) {}

HudBarsComponent::~HudBarsComponent() = default;

std::shared_ptr<Visual> HudBarsComponent::make_level_up_burst() {
  Particles::Settings s;
  s.amount = 32;
  s.lifetime = 1.0;
  s.speed_min = 25;
  s.speed_max = 70;
  s.gravity = {0, 30};
  s.size = 2;
  s.color = {1.0f, 0.85f, 0.2f, 1};
  return std::make_shared<Particles>(s, "LevelUpBurst");
}

void HudBarsComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  // This runs at every step, but bind_scene returns early once a stats manager is set.
  if (!_ports_given)
    bind_scene(scene);
  switch (step) {
  case Step::CONNECT_INVENTORY:
    if (scene.inventory_manager)
      connect_inventory(*scene.inventory_manager);
    break;
  case Step::CONNECT_STATS:
    connect_stats();
    break;
  case Step::CONNECT_RESULTS:
    if (client)
      connect_client(*client);
    break;
  // The widgets must be found before FILL_HUD, because the first fill skips widgets that are still
  // null.
  case Step::SUMMARY_LABELS:
    if (!_ports_given)
      find_widgets(scene);
    break;
  case Step::FILL_HUD:
    configurar_barras_iniciais();
    break;
  default:
    break;
  }
}

void HudBarsComponent::bind_scene(PlayerScene& scene) {
  // The stats pointer doubles as the mark of a finished binding. If the scene has no stats manager
  // yet, the next step binds again.
  if (_stats)
    return;
  // The callbacks below hold a raw pointer to the scene. This token lets connect_client drop a
  // result that arrives after the scene is gone.
  _scene_life = scene.lifetime();
  _stats = scene.stats_manager;
  PlayerScene* s = &scene;
  _ports.show_notice = [s](const std::string& text) { s->_show_level_notification(text); };
  _ports.adopting_spawn = [s] { return s->is_adopting_spawn(); };
  _ports.spawn_level_up_effect = [this, s] { spawn_level_up_effect(*s); };
  _ports.send_use_item = [s](const std::string& name) {
    // The client is asked for at each use rather than captured, so a request goes to the
    // connection the scene has at that moment, or nowhere if there is none.
    if (NetworkClient* c = s->network_client())
      c->send_use_item_request(name);
  };
  _ports.backpack_count = [s](const std::string& name) -> std::int64_t {
    return s->inventory_manager ? s->inventory_manager->get_item_count(name) : 0;
  };
  _ports.play_potion_sound = [s] {
    if (s->audio_manager)
      s->audio_manager->play_potion();
  };
  _ports.play_failure_sound = [s] {
    if (s->audio_manager)
      s->audio_manager->play_fail();
  };
  _ports.replace_backpack = [s](const Array& items) {
    if (s->inventory_manager)
      s->inventory_manager->replace_items(items);
  };
}

void HudBarsComponent::find_widgets(PlayerScene& scene) {
  if (scene.canvas_layer) {
    HudLayout::Nodes n = HudLayout::find(*scene.canvas_layer);
    _w.hp_bar = n.hp_bar;
    _w.mana_bar = n.mana_bar;
    _w.xp_bar = n.xp_bar;
    _w.level_label = n.level_label;
    _w.hp_resumo = n.hp_resumo;
    _w.mp_resumo = n.mp_resumo;
    _w.xp_resumo = n.xp_resumo;
  }
  // The status screen is sought under the scene itself, not the canvas layer. While it is null,
  // skill updates write nothing.
  _w.status_screen = dynamic_cast<StatusScreen*>(scene.find_child(StatusScreen::NAME, false));
}

void HudBarsComponent::spawn_level_up_effect(PlayerScene& scene) {
  // An empty factory switches the effect off. A factory that returns null is caught below, as is a
  // screen without a current scene.
  if (!level_up_particles_scene || !scene.screen())
    return;
  Node* floor = scene.screen()->current_scene();
  auto effect = level_up_particles_scene();
  if (!floor || !effect)
    return;
  effect->set_z_index(PlayerScene::BODY_Z + 1);
  // The burst belongs to the floor, not the player, so it stays where the level was gained while
  // the player walks on. Its global position is set only once it has a parent.
  floor->add_child(effect);
  effect->set_global_position(scene.global_position());
}

void HudBarsComponent::connect_inventory(InventoryManager& inventory) {
  inventory.consumable_used.connect(_life,
                                    [this](const Dictionary& item) { on_consumable_used(item); });
}

void HudBarsComponent::connect_client(NetworkClient& client) {
  client.use_item_result_received.connect(_life, [this](const Dictionary& result) {
    // With ports given from outside there is no scene token and each result is handled. With a
    // bound scene, results are ignored once that scene has expired.
    if (!_scene_life || !_scene_life->expired())
      on_use_item_result(result);
  });
}

// Both numbers are cut to whole ones: 87.9 of 150 reads "87 / 150".
std::string HudBarsComponent::health_summary(double value, double max_value) {
  return std::to_string(whole(value)) + " / " + std::to_string(whole(max_value));
}

std::string HudBarsComponent::xp_summary(double xp, double max_xp) {
  // A zero, negative or non-finite maximum gives 0% instead of a division by zero. The result is
  // rounded, so 2 of 3 reads "67%".
  double pct = max_xp > 0 && std::isfinite(xp) && std::isfinite(max_xp) ? xp / max_xp * 100 : 0;
  return std::to_string(static_cast<std::int64_t>(std::llround(pct))) + "%";
}

// Unlike xp_summary this cuts the fraction, so 2 of 3 reads "66%" and a skill just short of its
// next level does not read "100%".
std::string HudBarsComponent::skill_percent(double current_exp, double max_exp) {
  double pct = max_exp > 0 && std::isfinite(current_exp) && std::isfinite(max_exp)
                   ? current_exp / max_exp * 100
                   : 0;
  return std::to_string(whole(pct)) + "%";
}

// Translates a skill's name in the stats into the prefix of its widgets on the status screen. An
// unknown skill gives an empty string, which on_skill_updated takes as having no row.
std::string HudBarsComponent::skill_row(const std::string& skill_name) {
  if (skill_name == "sword")
    return "Melee";
  if (skill_name == "magic")
    return "Magic";
  if (skill_name == "distance")
    return "Distance";
  if (skill_name == "shielding")
    return "Defense";
  return {};
}

std::string HudBarsComponent::skill_notice(const std::string& skill_name, std::int64_t new_level) {
  std::string name = skill_name;
  // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast. "sword" at level 12 gives "Sword skill advanced to level 12!".
  if (!name.empty())
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name + " skill advanced to level " + std::to_string(new_level) + "!";
}

std::string HudBarsComponent::level_up_notice(std::int64_t new_level) {
  return "Level Up! You are now level " + std::to_string(new_level) + "!";
}

void HudBarsComponent::connect_stats() {
  if (!_stats)
    return;
  // Each connection is tied to this component's life token, since the handlers capture a raw this.
  LifetimeToken life = _life;
  _stats->stats_updated.connect(life, [this](const Dictionary&) { on_stats_updated(); });
  _stats->health_updated.connect(life, [this](double hp) { on_health_updated(hp); });
  _stats->mana_updated.connect(life, [this](double mp) { on_mana_updated(mp); });
  _stats->xp_updated.connect(life, [this](double xp, double max) { on_xp_updated(xp, max); });
  _stats->level_up_updated.connect(life, [this](std::int64_t l) { on_level_up_updated(l); });
  _stats->skill_updated.connect(life, [this](const std::string& s, double cur, double max) {
    on_skill_updated(s, cur, max);
  });
  _stats->player_leveled_up.connect(life, [this](std::int64_t l) { on_player_leveled_up(l); });
  _stats->skill_leveled_up.connect(
      life, [this](const std::string& s, std::int64_t l) { on_skill_leveled_up(s, l); });
}

// The signals report only later changes, so the values already present are written here once.
void HudBarsComponent::configurar_barras_iniciais() {
  if (!_stats)
    return;
  set_bar(_w.hp_bar, _stats->max_hp(), _stats->hp());
  write_health(_stats->hp());
  set_bar(_w.mana_bar, _stats->max_mp(), _stats->mp());
  set_text(_w.mp_resumo, health_summary(_stats->mp(), _stats->max_mp()));
  set_bar(_w.xp_bar, _stats->max_xp(), _stats->xp());
  set_text(_w.xp_resumo, xp_summary(_stats->xp(), _stats->max_xp()));
  write_level(_stats->level());
}

void HudBarsComponent::on_stats_updated() {
  if (!_stats)
    return;
  // Refreshes maximums and values of the bars together with the level. The summary texts are
  // written by the handlers of the single values.
  set_bar(_w.hp_bar, _stats->max_hp(), _stats->hp());
  set_bar(_w.mana_bar, _stats->max_mp(), _stats->mp());
  set_bar(_w.xp_bar, _stats->max_xp(), _stats->xp());
  write_level(_stats->level());
}

void HudBarsComponent::on_health_updated(double new_hp) {
  if (!_stats)
    return;
  // The maximum waits for the next stats update; the summaries show it at once.
  if (_w.hp_bar)
    _w.hp_bar->set_value(new_hp);
  write_health(new_hp);
}

void HudBarsComponent::on_mana_updated(double new_mp) {
  if (!_stats)
    return;
  if (_w.mana_bar)
    _w.mana_bar->set_value(new_mp);
  // The signal carries only the new mana, so the maximum for the text comes from the stats
  // manager.
  set_text(_w.mp_resumo, health_summary(new_mp, _stats->max_mp()));
}

void HudBarsComponent::on_xp_updated(double new_xp, double new_max_xp) {
  // Experience arrives with its own maximum, so bar and text change together without asking the
  // stats manager.
  set_bar(_w.xp_bar, new_max_xp, new_xp);
  set_text(_w.xp_resumo, xp_summary(new_xp, new_max_xp));
}

void HudBarsComponent::on_level_up_updated(std::int64_t new_level) { write_level(new_level); }

void HudBarsComponent::on_skill_updated(const std::string& skill_name, double current_exp,
                                        double max_exp) {
  if (!_stats)
    return;
  std::string row = skill_row(skill_name);
  if (row.empty() || !_w.status_screen)
    return;
  // The row prefix builds the widget names: "sword" becomes "Melee" and leads to
  // "MeleeBarProgress", "MeleeLevel" and "MeleeLevelPrct".
  set_bar(_w.status_screen->content_bar(row + "BarProgress"), max_exp, current_exp);
  // The signal brings only the experience, so the skill's level is read from the stats.
  const Dictionary& skill = readers::read_dictionary(_stats->skills(), skill_name);
  set_text(_w.status_screen->content_label(row + "Level"),
           std::to_string(readers::read_int(skill, "level")));
  set_text(_w.status_screen->content_label(row + "LevelPrct"), skill_percent(current_exp, max_exp));
}

void HudBarsComponent::on_player_leveled_up(std::int64_t new_level) {
  // This holds back only the notice and the effect. The level label is written by
  // on_level_up_updated, which does not ask.
  if (!announcing())
    return;
  if (_ports.show_notice)
    _ports.show_notice(level_up_notice(new_level));
  if (_ports.spawn_level_up_effect)
    _ports.spawn_level_up_effect();
}

void HudBarsComponent::on_skill_leveled_up(const std::string& skill_name, std::int64_t new_level) {
  if (announcing() && _ports.show_notice)
    _ports.show_notice(skill_notice(skill_name, new_level));
}

void HudBarsComponent::on_consumable_used(const Dictionary& item_data) {
  if (!_stats)
    return;
  std::string name = readers::read_string(item_data, "name");
  if (name == HEALTH_POTION) {
    // A potion that would have no effect is stopped before a request is sent. The comparison also
    // covers health above the maximum.
    if (_stats->hp() >= _stats->max_hp()) {
      Log::info("Sua vida já está cheia.");
      return;
    }
    // Nothing is healed or removed from the backpack here; that waits for on_use_item_result.
    send_potion(name);
  } else if (name == MANA_POTION) {
    if (_stats->mp() >= _stats->max_mp()) {
      Log::info("Sua mana já está cheia.");
      return;
    }
    send_potion(name);
  } else {
    Log::info("O item '" + name + "' não pode ser usado.");
  }
}

void HudBarsComponent::on_mana_potion_hotkey_used() {
  if (!_stats)
    return;
  if (_stats->mp() >= _stats->max_mp()) {
    Log::info("Sua mana já está cheia.");
    return;
  }
  // No item comes with the hotkey, so the backpack is checked by name. Without a count callback
  // the count is 0 and no request goes out.
  std::int64_t count = _ports.backpack_count ? _ports.backpack_count(MANA_POTION) : 0;
  if (count <= 0) {
    Log::info("Você não tem Mana Potion na mochila!");
    return;
  }
  send_potion(MANA_POTION);
}

void HudBarsComponent::on_use_item_result(const Dictionary& result) {
  if (!_stats)
    return;
  if (!readers::read_bool(result, "ok")) {
    std::string reason = readers::read_string(result, "reason", "unknown");
    // Stays null for a reason not listed below, including "unknown", and then no notice appears.
    // Only the cooldown refusal also plays the failure sound.
    const char* notice = nullptr;
    if (reason == "item_not_found")
      notice = "You don't have that potion!";
    else if (reason == "mana_full")
      notice = "Your mana is already full.";
    else if (reason == "hp_full")
      notice = "Your health is already full.";
    else if (reason == "item_on_cooldown")
      notice = "Wait to use another potion.";
    if (notice && _ports.show_notice)
      _ports.show_notice(notice);
    if (reason == "item_on_cooldown" && _ports.play_failure_sound)
      _ports.play_failure_sound();
    return;
  }
  // The result carries new totals, not amounts gained. A missing or non-finite number is replaced
  // by the current value, so that stat keeps its level.
  _stats->apply_authoritative_mana(readers::opt_finite_real(result, "mana").value_or(_stats->mp()));
  _stats->apply_authoritative_heal(readers::opt_finite_real(result, "hp").value_or(_stats->hp()));
  if (_ports.play_potion_sound)
    _ports.play_potion_sound();
  if (_ports.start_item_cooldown)
    _ports.start_item_cooldown(readers::read_string(result, "item_name"));
  const Variant* items = result.find("items");
  // Without an "items" array the backpack is left as it is rather than emptied.
  if (items && items->is_array() && _ports.replace_backpack)
    _ports.replace_backpack(items->as_array());
}

void HudBarsComponent::write_health(double hp) {
  // Reads the stats manager without a check, so callers must have tested _stats first, as both do.
  std::string text = health_summary(hp, _stats->max_hp());
  set_text(_w.hp_resumo, text);
  set_text(_w.hp_resumo2, text);
}

void HudBarsComponent::write_level(std::int64_t level) {
  set_text(_w.level_label, StatusTexts::level_line(level));
}

void HudBarsComponent::send_potion(const std::string& name) {
  if (_ports.send_use_item)
    _ports.send_use_item(name);
}

} // namespace kasdor
