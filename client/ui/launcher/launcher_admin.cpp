// The launcher's administrator dialog (Ctrl+R): the password is checked against the salted
// hash of the deployment's setting, the entry wiped once checked, and unlocks the server address
// field.
#include <sodium.h>

#include "client/ui/launcher/launcher.hpp"
#include "engine/label.hpp"
#include "engine/modal_dialog.hpp"
#include "engine/text_field.hpp"

namespace kasdor {

bool Launcher::admin_password_matches(const std::string& entry) const {
  const std::string& hash = _options.admin_password_hash;
  // An empty setting refuses every entry. sodium_init returns 1 when the library is already set
  // up, so only a negative value is a failure.
  if (hash.empty() || entry.empty() || sodium_init() < 0)
    return false;
  // The salt and the cost settings are part of the stored string, so nothing else is needed to
  // check an entry.
  return crypto_pwhash_str_verify(hash.c_str(), entry.c_str(), entry.size()) == 0;
}

std::string Launcher::hash_admin_password(const std::string& password) {
  if (password.empty() || sodium_init() < 0)
    return {};
  char out[crypto_pwhash_STRBYTES];
  // The salt is random, so hashing one password twice gives different strings; they must be
  // verified, not compared.
  if (crypto_pwhash_str(out, password.c_str(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return out;
}

void Launcher::open_admin_dialog() {
  _admin_field->set_text("");
  _admin_error->set_text("");
  _admin_dialog->open();
  _admin_field->grab_focus();
}

void Launcher::on_admin_confirm() {
  std::string entry = _admin_field->text();
  bool match = admin_password_matches(entry);
  // The copy is wiped before the branch, so it goes whether or not the password matched.
  sodium_memzero(entry.data(), entry.size());
  _admin_field->set_text("");
  if (match) {
    _admin_dialog->close();
    _address_label->show();
    _address_field->show();
    _address_field->set_text("");
    log("Admin: IP config unlocked.");
    return;
  }
  _admin_dialog->close();
  open_admin_dialog();
  // Set after reopening, because open_admin_dialog clears the error line.
  _admin_error->set_text("Incorrect password.");
}

void Launcher::unhandled_input(InputEvent& event) {
  if (event.kind != InputEvent::Kind::KEY || !event.pressed || event.echo || event.handled)
    return;
  // The mask covers the left and right Ctrl bits, and either is enough.
  if (event.keycode == 'r' && (event.modifiers & 0x00C0) != 0) { // KMOD_CTRL
    event.handled = true;
    open_admin_dialog();
  }
}

} // namespace kasdor
