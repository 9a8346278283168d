#pragma once
// A native bridge for tests: records every call in order and answers from a script.
//
// Each call is recorded as one line, for example
//   FindClass com.quendle.NetworkStateReceiver
//   CallStatic com.quendle.NetworkStateReceiver.SetReceiverName("NetworkState")
//   NewObject com.quendle.AlertView()
//   Call com.quendle.AlertView.Show("Title", null, true)
//   GetStatic com.unity3d.player.UnityPlayer.currentActivity
//   Release com.quendle.AlertView
// Answers are scripted per class and member ("<init>" for construction): they are given in
// order and the last one repeats. Unscripted, classes are found, objects are made and every
// other call answers void. Main thread only; not copyable.

#include "engine/platform/NativeBridge.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Engine {

class RecordingNativeBridge final : public INativeBridge {
public:
    RecordingNativeBridge() = default;
    RecordingNativeBridge(const RecordingNativeBridge&) = delete;
    RecordingNativeBridge& operator=(const RecordingNativeBridge&) = delete;

    void Answer(std::string_view className, std::string_view member, NativeResult result);
    // FindClass and NewObject of this class answer ClassNotFound.
    void MissingClass(std::string_view className);
    // A live object of the class, for scripted answers that hand out an object.
    NativeRef MakeObject(std::string_view className) { return Hand(std::string(className)); }

    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // References handed out and not yet released.
    std::size_t HeldReferences() const { return m_live.size(); }

    NativeResult FindClass(std::string_view className) override;
    NativeResult NewObject(std::string_view className, std::span<const NativeValue> arguments) override;
    NativeResult CallStatic(NativeRef classRef, std::string_view method, std::span<const NativeValue> arguments) override;
    NativeResult GetStaticField(NativeRef classRef, std::string_view field) override;
    NativeResult Call(NativeRef object, std::string_view method, std::span<const NativeValue> arguments) override;
    void Release(NativeRef ref) override;

private:
    NativeResult Scripted(const std::string& className, std::string_view member, NativeResult fallback);
    std::string NameOf(NativeRef ref) const;
    NativeRef Hand(const std::string& className);

    std::vector<std::string> m_calls;
    std::map<std::string, std::deque<NativeResult>, std::less<>> m_answers;
    std::set<std::string, std::less<>> m_missing;
    std::map<std::uint64_t, std::string> m_live;
    std::uint64_t m_nextId = 1;
};

} // namespace Engine
