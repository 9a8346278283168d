// Writes an analytics line for attributes made from arbitrary bytes in both ways the game
// can: the direct writer must give exactly the general JSON writer's bytes whenever it takes
// the line, and nothing may crash or throw.

#include "engine/core/Console.h"
#include "services/analytics/EngineAnalyticsService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Quendle::Analytics::AnalyticEvent;

// Hands out the input front to back through one position that every read advances, so the same
// bytes always build the same line. It only points at the data, which must outlive it.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    // Past the end this gives 0 and stays put, so callers need no length check.
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Text()
    {
        // The first byte sets a length of 0 to 23 (30 gives 6); the text ends sooner if the input
        // runs out.
        const size_t length = Byte() % 24;
        std::string text;
        while (text.size() < length && !Empty())
            text.push_back(static_cast<char>(Byte()));
        return text;
    }
    template <typename T>
    T Number()
    {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& byte : bytes)
            byte = Byte();
        // Copies the raw bit pattern, so a float or double can also come out as NaN or infinity.
        // Bytes missing at the end are zero.
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        return true;
    }();
    (void)s_silenced;

    Reader reader(data, size);
    const std::string user = reader.Text();
    Quendle::Analytics::EngineAnalyticsService::Parameters attributes;
    std::vector<std::pair<std::string, double>> metrics;
    // Each pass takes at least the kind byte, so the loop ends; the cap of 40 counts attributes
    // and metrics together. Keys may be empty or repeat.
    while (!reader.Empty() && attributes.size() + metrics.size() < 40) {
        const uint8_t kind = reader.Byte() % 8;
        std::string key = reader.Text();
        switch (kind) {
        case 0:
            attributes.emplace_back(std::move(key), reader.Text());
            break;
        case 1:
            attributes.emplace_back(std::move(key), reader.Number<std::int32_t>());
            break;
        case 2:
            attributes.emplace_back(std::move(key), reader.Number<std::int64_t>());
            break;
        case 3:
            attributes.emplace_back(std::move(key), reader.Number<float>());
            break;
        case 4:
            attributes.emplace_back(std::move(key), reader.Number<double>());
            break;
        case 5:
            attributes.emplace_back(std::move(key), (reader.Byte() & 1) != 0);
            break;
        case 6:
            // Braces evaluate left to right, so the text is read before the number.
            attributes.emplace_back(std::move(key), Quendle::Analytics::EnumValue{reader.Text(), reader.Byte()});
            break;
        default:
            metrics.emplace_back(std::move(key), reader.Number<double>());
            break;
        }
    }
    // Both writers get the same fixed time, so the clock cannot make their lines differ.
    constexpr std::int64_t c_time = 1'800'000'000'000;
    const std::string general = Quendle::Analytics::GeneralAnalyticsLine("engine", "e", user, c_time, attributes, metrics);
    std::string direct;
    // The direct writer may decline a line by returning false, and its output is then not
    // compared.
    if (Quendle::Analytics::DirectAnalyticsLine(direct, "engine", "e", user, c_time, attributes, metrics) && direct != general)
        std::abort();
    return 0;
}
