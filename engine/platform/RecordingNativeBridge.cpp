/*
 * Stands in for a native bridge by logging calls as text and answering from queues filled
 * beforehand. Handing out a reference stores its class name under a fresh id; later calls turn the
 * id back into that name, which serves both the log line and the lookup of the scripted answer.
 * Release drops the id, so the live map shows which references are still held.
 */
#include "engine/platform/RecordingNativeBridge.h"

namespace Engine {
namespace {

// Builds the key for storing and finding answers as well as the member name in the log, so the two
// agree.
std::string Key(std::string_view className, std::string_view member)
{
    return std::string(className) + "." + std::string(member);
}

std::string ArgumentList(std::span<const NativeValue> arguments)
{
    std::string text = "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        text.append(i == 0 ? "" : ", ").append(DescribeNative(arguments[i]));
    }
    return text.append(")");
}

} // namespace

void RecordingNativeBridge::Answer(std::string_view className, std::string_view member, NativeResult result)
{
    m_answers[Key(className, member)].push_back(std::move(result));
}

void RecordingNativeBridge::MissingClass(std::string_view className)
{
    m_missing.emplace(className);
}

NativeResult RecordingNativeBridge::Scripted(const std::string& className, std::string_view member,
                                             NativeResult fallback)
{
    const auto it = m_answers.find(Key(className, member));
    if (it == m_answers.end() || it->second.empty()) {
        return fallback;
    }
    NativeResult answer = it->second.front();
    // The last answer stays in the queue: with A and B scripted, three calls give A, B, B.
    if (it->second.size() > 1) {
        it->second.pop_front();
    }
    return answer;
}

std::string RecordingNativeBridge::NameOf(NativeRef ref) const
{
    const auto it = m_live.find(ref.id);
    // A call on a released reference is thus visible in the log, for example as <released #7>, and
    // does not pick up answers scripted for the class.
    return it == m_live.end() ? "<released " + DescribeNative(ref) + ">" : it->second;
}

NativeRef RecordingNativeBridge::Hand(const std::string& className)
{
    // Ids start at 1, since 0 means no reference, and are not reused after a release.
    const NativeRef ref{m_nextId++};
    m_live.emplace(ref.id, className);
    return ref;
}

NativeResult RecordingNativeBridge::FindClass(std::string_view className)
{
    // Logged before the missing check, so failed lookups appear too.
    m_calls.push_back("FindClass " + std::string(className));
    if (m_missing.contains(className)) {
        return NativeResult::Failure("ClassNotFound", std::string(className));
    }
    // Repeated lookups of one class hand out separate references, and each needs its own Release.
    return NativeValue(Hand(std::string(className)));
}

NativeResult RecordingNativeBridge::NewObject(std::string_view className, std::span<const NativeValue> arguments)
{
    m_calls.push_back("NewObject " + std::string(className) + ArgumentList(arguments));
    if (m_missing.contains(className)) {
        return NativeResult::Failure("ClassNotFound", std::string(className));
    }
    // A scripted failure is passed on; a scripted value is dropped, because success answers with a
    // new reference.
    const NativeResult answer = Scripted(std::string(className), "<init>", NativeResult());
    if (!answer) {
        return answer;
    }
    return NativeValue(Hand(std::string(className)));
}

NativeResult RecordingNativeBridge::CallStatic(NativeRef classRef, std::string_view method,
                                               std::span<const NativeValue> arguments)
{
    const std::string name = NameOf(classRef);
    m_calls.push_back("CallStatic " + Key(name, method) + ArgumentList(arguments));
    return Scripted(name, method, NativeResult());
}

NativeResult RecordingNativeBridge::GetStaticField(NativeRef classRef, std::string_view field)
{
    const std::string name = NameOf(classRef);
    m_calls.push_back("GetStatic " + Key(name, field));
    return Scripted(name, field, NativeResult());
}

NativeResult RecordingNativeBridge::Call(NativeRef object, std::string_view method, std::span<const NativeValue> arguments)
{
    const std::string name = NameOf(object);
    m_calls.push_back("Call " + Key(name, method) + ArgumentList(arguments));
    return Scripted(name, method, NativeResult());
}

void RecordingNativeBridge::Release(NativeRef ref)
{
    const auto it = m_live.find(ref.id);
    // Releasing an unknown or already released reference changes nothing and leaves no line in the
    // log.
    if (it == m_live.end()) {
        return;
    }
    // The name is read before the erase, which invalidates the iterator.
    m_calls.push_back("Release " + it->second);
    m_live.erase(it);
}

} // namespace Engine
