/*
 * Keeps one key text per data folder in the desktop's Secret Service through libsecret's blocking
 * calls. Lookup and Store both check Available first, then name the item by the same schema and
 * the same three attributes, so what one stores the other finds. No state is shared between calls
 * beyond the folder and the schema.
 */
#include "online/profile/LoginKeyStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <string_view>

namespace Quendle::Online {

namespace {

// Built once on first use and kept for the whole run. The zeroed struct matters: libsecret reads
// attributes up to the first null name, here the fourth.
const SecretSchema* Schema()
{
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.zindle.LoginTokenKey";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0].name = "application";
        made.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        made.attributes[1].name = "purpose";
        made.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        made.attributes[2].name = "folder";
        made.attributes[2].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return made;
    }();
    return &schema;
}

constexpr const char* c_application = "zindle";
constexpr const char* c_purpose = "login-token-key";

} // namespace

bool SecretServiceKeyStore::Available()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* switched = std::getenv("ZINDLE_SECRET_SERVICE");
    return bus != nullptr && bus[0] != '\0' && (switched == nullptr || std::string_view(switched) != "off");
}

std::optional<std::string> SecretServiceKeyStore::Lookup(bool& reachable)
{
    reachable = false;
    if (!Available())
        return std::nullopt;
    GError* error = nullptr;
    // The attribute list is variadic and ends at a null pointer; the cast makes sure a pointer is
    // passed.
    gchar* text = secret_password_lookup_sync(Schema(), nullptr, &error, "application", c_application, "purpose",
                                              c_purpose, "folder", m_folder.c_str(), static_cast<char*>(nullptr));
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    reachable = true;
    // No error and no text means the service answered but holds no such item, so reachable stays
    // true.
    if (text == nullptr)
        return std::nullopt;
    std::string key(text);
    // Wipes the secret before freeing it, which a plain g_free would not do.
    secret_password_free(text);
    return key;
}

bool SecretServiceKeyStore::Store(const std::string& keyText)
{
    if (!Available())
        return false;
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Zindle login token key", keyText.c_str(), nullptr,
                                   &error, "application", c_application, "purpose", c_purpose, "folder", m_folder.c_str(),
                                   static_cast<char*>(nullptr));
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    return stored != FALSE;
}

} // namespace Quendle::Online
