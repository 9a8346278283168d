#pragma once
// Reads the achievement definitions from their XML text.
//
// The document's root element (whatever its name) holds one <AchievementData> element per
// definition, in list order; each child element is named after a field and holds its value
// as text: the type by its authored name ("MakeWordsInGame" ... "ÑExpert" ...), the secret
// flag as true or false, numbers as decimal 32-bit integers. Values are trimmed of white
// space. A field left out, or given as an empty element, keeps its empty, zero or false
// default.
//
// Damage gives a defined result and a log line, never an error: text that is not XML, or a
// document without a root element, reads as no definitions and a failed result; a
// definition with an unknown type, an unreadable number or flag, an empty id or the id of
// an earlier definition is logged and left out, and the rest are read. Unknown elements are
// logged and skipped. The parser never loads external entities or document type
// definitions. Stateless; any thread.

#include "game/achievements/AchievementsModel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AchievementDataReader {
public:
    using AchievementData = AchievementsModel::AchievementData;

    struct Result {
        std::vector<std::shared_ptr<const AchievementData>> definitions;
        // False when the document itself could not be read.
        bool ok = true;
        std::string error;
    };

    AchievementDataReader() = delete;

    // `source` names the text in log lines.
    static Result Read(std::string_view xml, std::string_view source);
};
