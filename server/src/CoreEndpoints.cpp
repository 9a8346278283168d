/*
 * Answers four connection paths by writing JSON into a rapidjson buffer and wrapping the text in a
 * Reply. Register puts the handlers in the endpoint table; three of them run without a session and
 * so do not use the user id, while the device registration is stored under it. The configuration
 * answer compares the versions the caller says it holds with the current ones and sends key/values
 * only where they differ. The device handler checks its text fields before it touches the store,
 * so a refused request stores nothing.
 */
#include "server/src/CoreEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RemoteConfig.h"

namespace Zindle::Server {

namespace {

// Counted in bytes, not characters; a field of exactly 256 bytes is still accepted.
constexpr std::size_t c_deviceFieldLimit = 256;

// Call this only after the writer has closed its outermost object, since it copies whatever the
// buffer holds at that moment.
std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

Reply Handshake(RequestContext& context)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("address");
    JsonFields::WriteText(writer, context.baseUrl);
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Time(RequestContext& context)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("utc");
    writer.Int64(context.now);
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

void WritePayload(JsonWriter& writer, const ConfigPayload& payload, const std::string& baseUrl)
{
    writer.StartObject();
    writer.Key("guid");
    JsonFields::WriteText(writer, payload.guid);
    writer.Key("id");
    writer.Int(payload.id);
    writer.Key("url");
    // The file name is appended to the base URL as it stands: "a.bin" becomes the base URL
    // followed by "/payloads/a.bin".
    JsonFields::WriteText(writer, baseUrl + "/payloads/" + payload.file);
    writer.Key("hash");
    JsonFields::WriteText(writer, payload.hash);
    writer.Key("alias");
    JsonFields::WriteText(writer, payload.alias);
    writer.Key("crc");
    writer.Uint(payload.crc);
    writer.Key("version");
    writer.Int(payload.version);
    writer.EndObject();
}

// Every resource is named in every answer (the client drops the ones an answer leaves out);
// the key/values are left out when the caller already holds that version.
Reply AppConfig(RequestContext& context)
{
    // Optional: when no such object can be read, nothing counts as held and each resource goes out
    // with its key/values.
    const auto held = JsonFields::Object(context.message, "resource_versions");
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("resources");
    writer.StartArray();
    for (const auto& resource : context.config.Resources()) {
        const auto heldVersion = held ? JsonFields::Text(*held, resource.name) : std::nullopt;
        writer.StartObject();
        writer.Key("resource_name");
        JsonFields::WriteText(writer, resource.name);
        writer.Key("resource_version");
        JsonFields::WriteText(writer, resource.version);
        // Versions are compared for equality, not order. A caller that holds "3" while the server
        // has "2" still gets the key/values, so going back to an older configuration reaches it
        // too.
        if (!heldVersion || *heldVersion != resource.version) {
            writer.Key("key_values");
            writer.StartObject();
            for (const auto& [key, value] : resource.keyValues) {
                // Inside an object rapidjson takes strings in turn as name and value, so the key
                // must be written first and the two calls must stay paired.
                JsonFields::WriteText(writer, key);
                JsonFields::WriteText(writer, value);
            }
            writer.EndObject();
        }
        // The payload does not depend on the held version; it is described even when the
        // key/values were left out.
        if (resource.payload) {
            writer.Key("payload");
            WritePayload(writer, *resource.payload, context.baseUrl);
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// Only the identifier is required. Another text field that cannot be read is stored as an empty
// text, and the score then counts as 0.
Reply DeviceSet(RequestContext& context)
{
    auto text = [&context](std::string_view key) {
        return std::string(JsonFields::Text(context.message, key).value_or(""));
    };
    // The values are matched to the members of DeviceRecord by position, so their order here must
    // follow the order of that type.
    DeviceRecord device{text("device_id_type"), text("device_identifier"), text("device_type"), text("device"),
                        text("os_version"), text("locale"), text("carrier"),
                        JsonFields::Integer(context.message, "security_score").value_or(0)};
    if (device.identifier.empty()) {
        return Reply::Error(BackendErrors::Unknown, "device_identifier is required");
    }
    // The list holds pointers so that the check reads the strings in place instead of copying all
    // seven.
    for (const std::string* field : {&device.idType, &device.identifier, &device.deviceType, &device.device,
                                     &device.osVersion, &device.locale, &device.carrier}) {
        if (field->size() > c_deviceFieldLimit) {
            return Reply::Error(BackendErrors::Unknown, "A device field is too long");
        }
    }
    context.store.SetDevice(context.userId, device, context.now);
    return Reply::Json("{}");
}

} // namespace

void CoreEndpoints::Register(EndpointTable& table)
{
    table["/handshake"] = Endpoint{false, Handshake};
    table["/time"] = Endpoint{false, Time};
    table["/app_config/get"] = Endpoint{false, AppConfig};
    table["/device/set"] = Endpoint{true, DeviceSet};
}

} // namespace Zindle::Server
