#include "server/world/guild_board.hpp"

#include <cassert>
#include <utility>

#include "platform/message_pack_codec.hpp"
#include "shared/systems/guild_system.hpp"

namespace kasdor {

namespace {

using G = GuildSystem;

const Array* guilds_of(const Dictionary& state) {
  const Variant* guilds = state.find("guilds");
  return guilds && guilds->is_array() ? &guilds->as_array() : nullptr;
}

} // namespace

Dictionary* GuildBoard::Edit::guild(std::int64_t guild_id) {
  if (_kind != Kind::NONE) {
    const bool same = _kind != Kind::DISBAND && _guild.get("guild_id").to_int(0) == guild_id;
    assert(same && "one guild per edit");
    return same ? &_guild : nullptr;
  }
  const std::size_t at = G::guild_position(_board->_state, guild_id);
  if (at == G::NO_GUILD)
    return nullptr;
  _kind = Kind::EDIT;
  _position = at;
  _guild = guilds_of(_board->_state)->at(at).as_dictionary();
  return &_guild;
}

Dictionary& GuildBoard::Edit::found(std::string_view name, std::string_view abbreviation,
                                    Color shield_color, std::string_view leader_name, double now) {
  assert(_kind == Kind::NONE && "one guild per edit");
  // The rule founds into a state of its own: the live one is not copied for it.
  Dictionary scratch{{"guilds", Array{}}, {"next_guild_id", _board->_state.get("next_guild_id")}};
  G::create_guild(scratch, name, abbreviation, shield_color, leader_name, now);
  _kind = Kind::FOUND;
  _next_guild_id = scratch.get("next_guild_id");
  _guild = std::move(scratch.find("guilds")->as_array().back().as_dictionary());
  return _guild;
}

void GuildBoard::Edit::disband(std::int64_t guild_id) {
  assert(_kind == Kind::NONE && "one guild per edit");
  const std::size_t at = G::guild_position(_board->_state, guild_id);
  if (at == G::NO_GUILD)
    return;
  _kind = Kind::DISBAND;
  _position = at;
}

void GuildBoard::replace(Dictionary state) {
  _state = std::move(state);
  const Array* guilds = guilds_of(_state);
  _encoded.assign(guilds ? guilds->size() : 0, Variant());
  ++_generation;
}

const Variant& GuildBoard::encoded(std::size_t i) {
  if (_encoded[i].is_nil())
    _encoded[i] = MessagePackCodec::encode_for_reuse(guilds_of(_state)->at(i));
  return _encoded[i];
}

Dictionary GuildBoard::stored_record(Edit& edit) {
  assert(edit._board == this && edit._generation == _generation && "an edit of this state");
  using Kind = Edit::Kind;
  Array guilds;
  if (const Array* live = guilds_of(_state)) {
    guilds.reserve(live->size() + 1);
    const bool in_place = edit._kind == Kind::EDIT || edit._kind == Kind::DISBAND;
    for (std::size_t i = 0; i < live->size(); ++i) {
      if (!in_place || i != edit._position) {
        guilds.push_back(encoded(i));
      } else if (edit._kind == Kind::EDIT) {
        edit._encoded = MessagePackCodec::encode_for_reuse(edit._guild);
        guilds.push_back(edit._encoded);
      } // a disbanded guild is left out
    }
  }
  if (edit._kind == Kind::FOUND) {
    edit._encoded = MessagePackCodec::encode_for_reuse(edit._guild);
    guilds.push_back(edit._encoded);
  }
  const std::int64_t next = edit._kind == Kind::FOUND ? edit._next_guild_id.to_int(1)
                                                      : _state.get("next_guild_id").to_int(1);
  return Dictionary(Dictionary::DISTINCT, {{"guilds", std::move(guilds)}, {"next_guild_id", next}});
}

void GuildBoard::apply(Edit&& edit) {
  assert(edit._board == this && edit._generation == _generation && "an edit of this state");
  using Kind = Edit::Kind;
  const auto at = static_cast<std::ptrdiff_t>(edit._position);
  switch (edit._kind) {
  case Kind::NONE:
    break;
  case Kind::EDIT:
    _state.find("guilds")->as_array()[edit._position] = std::move(edit._guild);
    _encoded[edit._position] = std::move(edit._encoded);
    break;
  case Kind::DISBAND: {
    Array& guilds = _state.find("guilds")->as_array();
    guilds.erase(guilds.begin() + at);
    _encoded.erase(_encoded.begin() + at);
    break;
  }
  case Kind::FOUND: {
    // In the order the rule writes them, as create_guild on the live state would.
    _state.set("next_guild_id", std::move(edit._next_guild_id));
    Variant& guilds = _state["guilds"];
    if (!guilds.is_array()) {
      guilds = Array{};
      _encoded.clear();
    }
    guilds.as_array().push_back(std::move(edit._guild));
    _encoded.push_back(std::move(edit._encoded));
    break;
  }
  }
  ++_generation;
}

} // namespace kasdor
