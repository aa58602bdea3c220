/*
 * Carries a guild change in three steps: an Edit prepares one guild aside, stored_record builds
 * the record to write with that change in it, and apply moves the change into the live state. The
 * guild list and the list of encoded bytes must keep the same length and order, since both are
 * addressed by one index. An Edit remembers its guild by position, so the generation number ties
 * it to the exact state it was begun on.
 */
#include "server/world/guild_board.hpp"

#include <cassert>
#include <utility>

#include "platform/message_pack_codec.hpp"
#include "shared/systems/guild_system.hpp"

namespace kasdor {

namespace {

using G = GuildSystem;

} // namespace

GuildEntry* GuildBoard::Edit::guild(std::int64_t guild_id) {
  if (_kind != Kind::NONE) {
    // A repeated call for the same id returns the copy already in hand with its changes, and a
    // guild just founded can be reached by its id too.
    const bool same = _kind != Kind::DISBAND && _guild.guild_id == guild_id;
    assert(same && "one guild per edit");
    return same ? &_guild : nullptr;
  }
  const std::size_t at = G::guild_position(_board->_state, guild_id);
  if (at == G::NO_GUILD)
    return nullptr;
  _kind = Kind::EDIT;
  _position = at;
  _guild = _board->_state.guilds[at];
  return &_guild;
}

GuildEntry& GuildBoard::Edit::found(std::string_view name, std::string_view abbreviation,
                                    Color shield_color, std::string_view leader_name, double now) {
  assert(_kind == Kind::NONE && "one guild per edit");
  // The rule founds into a state of its own: the live one is not copied for it.
  GuildsRecord scratch;
  // Starting from the live counter gives the new guild the next live id. The advanced counter
  // waits in the edit until apply, so a dropped edit uses up no id.
  scratch.next_guild_id = _board->_state.next_guild_id;
  G::create_guild(scratch, name, abbreviation, shield_color, leader_name, now);
  _kind = Kind::FOUND;
  _next_guild_id = scratch.next_guild_id;
  _guild = std::move(scratch.guilds.back());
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

void GuildBoard::replace(GuildsRecord state) {
  _state = std::move(state);
  _loaded = true;
  _encoded.assign(_state.guilds.size(), Variant());
  ++_generation;
}

void GuildBoard::unload() {
  _state = GuildsRecord{};
  _loaded = false;
  _encoded.clear();
  ++_generation;
}

const Variant& GuildBoard::encoded(std::size_t i) {
  if (_encoded[i].is_nil())
    _encoded[i] = MessagePackCodec::encode_for_reuse(_state.guilds[i].to_value());
  return _encoded[i];
}

Dictionary GuildBoard::stored_record(Edit& edit) {
  assert(edit._board == this && edit._generation == _generation && "an edit of this state");
  using Kind = Edit::Kind;
  Array guilds;
  guilds.reserve(_state.guilds.size() + 1);
  const bool in_place = edit._kind == Kind::EDIT || edit._kind == Kind::DISBAND;
  for (std::size_t i = 0; i < _state.guilds.size(); ++i) {
    // With guilds at 0, 1 and 2, a disband at 1 lists 0 and 2, while an edit at 1 puts the new
    // bytes between them, matching the order apply leaves.
    if (!in_place || i != edit._position) {
      guilds.push_back(encoded(i));
    } else if (edit._kind == Kind::EDIT) {
      edit._encoded = MessagePackCodec::encode_for_reuse(edit._guild.to_value());
      guilds.push_back(edit._encoded);
    } // a disbanded guild is left out
  }
  if (edit._kind == Kind::FOUND) {
    edit._encoded = MessagePackCodec::encode_for_reuse(edit._guild.to_value());
    guilds.push_back(edit._encoded);
  }
  const std::int64_t next = edit._kind == Kind::FOUND ? edit._next_guild_id : _state.next_guild_id;
  return GuildsRecord::stored_record(std::move(guilds), next);
}

void GuildBoard::apply(Edit&& edit) {
  assert(edit._board == this && edit._generation == _generation && "an edit of this state");
  using Kind = Edit::Kind;
  const auto at = static_cast<std::ptrdiff_t>(edit._position);
  switch (edit._kind) {
  case Kind::NONE:
    break;
  case Kind::EDIT:
    _state.guilds[edit._position] = std::move(edit._guild);
    // Nil when stored_record was not run, and encoded() then makes the bytes later. Once it has
    // run, the guild must not change again before apply, or the kept bytes would no longer match
    // it.
    _encoded[edit._position] = std::move(edit._encoded);
    break;
  case Kind::DISBAND:
    _state.guilds.erase(_state.guilds.begin() + at);
    _encoded.erase(_encoded.begin() + at);
    break;
  case Kind::FOUND:
    _state.next_guild_id = edit._next_guild_id;
    _state.guilds.push_back(std::move(edit._guild));
    _encoded.push_back(std::move(edit._encoded));
    break;
  }
  ++_generation;
}

} // namespace kasdor
