#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/entities/guild_record.hpp"

namespace kasdor {

// The world's guild state. It is not loaded until the first guild need reads it from the store;
// from then on it changes only by replace() (a whole state) and by apply() (one committed edit).
// Beside each guild it keeps that guild's encoded bytes, made again only when that guild changes,
// so that the whole record, written at every change, is put together by copying bytes rather
// than by encoding every guild anew. The world's one thread only.
class GuildBoard {
public:
  // One request's edit, made on a copy: the one guild it edits, founds or disbands, and the
  // next guild id. Nothing live moves until the board applies it.
  class Edit {
  public:
    // A copy of the live guild with that id (the first listed), made at the first call; null
    // when there is none. One guild per edit.
    GuildEntry* guild(std::int64_t guild_id);
    // A new guild, founded as GuildSystem::create_guild founds it, under the next id.
    GuildEntry& found(std::string_view name, std::string_view abbreviation, Color shield_color,
                      std::string_view leader_name, double now);
    // The guild with that id (the first listed) leaves the state.
    void disband(std::int64_t guild_id);

  private:
    friend class GuildBoard;
    enum class Kind { NONE, EDIT, FOUND, DISBAND };
    Edit(const GuildBoard& board, std::uint64_t generation)
        : _board(&board), _generation(generation) {}

    const GuildBoard* _board;
    std::uint64_t _generation; // the board's, when the edit was begun
    Kind _kind = Kind::NONE;
    std::size_t _position = 0;     // the live entry (EDIT, DISBAND)
    GuildEntry _guild;             // as it will be (EDIT, FOUND)
    std::int64_t _next_guild_id{}; // after FOUND
    Variant _encoded;              // _guild's bytes, made by stored_record for apply to keep
  };

  bool loaded() const { return _loaded; }
  const GuildsRecord& record() const { return _state; }
  // A whole new state (read from the store); no kept bytes survive.
  void replace(GuildsRecord state);
  // Back to not loaded (as after a restart): the next guild need reads the store again.
  void unload();

  Edit edit() const { return Edit(*this, _generation); }
  // The guilds record as the store writes it once the edit is applied: each guild's kept bytes,
  // the edited guild's made now. Encoded, it is byte for byte the encoding of the state that the
  // edit leaves.
  Dictionary stored_record(Edit& edit);
  // The edit into the live state (after its group was written), keeping its guild's bytes.
  void apply(Edit&& edit);

private:
  // The kept bytes of live guild i, made when missing.
  const Variant& encoded(std::size_t i);

  GuildsRecord _state;
  bool _loaded = false;
  std::vector<Variant> _encoded; // one per guild of _state, nil until made
  std::uint64_t _generation = 0; // moves on at every replace and apply
};

} // namespace kasdor
