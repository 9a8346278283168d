#pragma once
// A scripted player for whole rounds without a window. GameScreenBuilder makes the game
// screen's node tree in code (every node the round binds, with animators, texts, images,
// buttons bound to the GameScreen handlers, drag zones laid out on a canvas).
// RoundAutoplay drives the real frame loop on virtual time: it taps and drags the dealt
// letters like a finger would (pointer press, begin-drag, moves over the drag zones,
// release), plays a round to its end and reports it. RunAutoplay does all of that in a
// runtime of its own and prints each word, the score, the time left, and the stored
// statistics and achievements afterwards. Main thread only.

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Vector2.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class GameController;

class GameScreenBuilder {
public:
    GameScreenBuilder() = delete;

    static constexpr float c_screenWidth = 540.0f;
    static constexpr float c_screenHeight = 960.0f;

    // A canvas root holding a fresh game screen; returns the screen node ("Game").
    static Engine::GameObject& Build();
    // The centre of letter button i's drag zone, in screen pixels.
    static Engine::Vector2 DragZoneCentre(const Engine::GameObject& screen, int button);
};

class RoundAutoplay {
public:
    static constexpr double c_frameSeconds = 1.0 / 60.0;

    struct PlayedWord {
        std::string word;
        int score = 0;
        float time_left = 0.0f;
        bool by_drag = false;
    };

    RoundAutoplay(Engine::Runtime& runtime, Engine::VirtualClock& clock) : m_runtime(runtime), m_clock(clock) {}

    // The scene object of the round (GameController with LetterColours) and a bound screen,
    // up to the running clock: set-up, screen binding, intro, letter intros, game start.
    GameController& StartRound(Engine::GameObject*& screen);
    void StepFrames(int frames);
    // Taps the buttons that spell `word`, one frame apart.
    void TapWord(const std::string& word);
    // One drag that starts on the first letter and crosses the others in order.
    void DragWord(const std::string& word);
    // Plays until game over: each word after `think_frames`, alternating taps and drags,
    // with a wrong attempt every `wrong_every`-th set (0: never); stops after `max_words`.
    std::vector<PlayedWord> PlayToGameOver(int think_frames, int wrong_every, int max_words);
    // The finalise event, as the screen's game-over clip fires it.
    void Finalise();

private:
    int ButtonShowing(const std::string& letter) const;

    Engine::Runtime& m_runtime;
    Engine::VirtualClock& m_clock;
    GameController* m_game = nullptr;
    Engine::GameObject* m_screen = nullptr;
};

// Plays one seeded round headless and prints it; 0 when the round reached its end and was
// stored, 1 otherwise. Needs the resource roots and the save store set up by the caller.
int RunAutoplay(std::uint32_t seed, std::ostream& out);
