// The screen port: everything the engine and the animation ticks ask of a
// window. The default implementation does nothing, so the game runs headless.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Timers.h"

class TScreen {
public:
    virtual ~TScreen() = default;

    // Drawing on the board image.
    virtual void ResetBoardImage() {}
    virtual void DrawBall(int32_t /*x*/, int32_t /*y*/, int32_t /*color*/, int32_t /*frame*/) {}
    virtual void EraseBall(int32_t /*x*/, int32_t /*y*/) {}
    virtual void DrawNextColors(const int32_t (&/*colors*/)[3]) {}
    virtual void DrawNumber(int32_t /*left*/, int32_t /*top*/, int32_t /*number*/) {}

    // A timer was switched on from off, or off from on. Switching on a timer
    // that is on is never reported, so its period runs on undisturbed.
    virtual void TimerSwitched(TimerId /*id*/, bool /*on*/) {}

    // Status bar panel 0 or 1; texts are UTF-8.
    virtual void SetStatus(int /*panel*/, const std::string& /*text*/) {}
    virtual void SetBackEnabled(bool /*enabled*/) {}

    // A modal box with one OK button; returns when the player closed it.
    virtual void MessageBox(const std::string& /*text*/, const std::string& /*caption*/) {}
    // A modal box, prompt or window is open: what runs now runs in its
    // nested event loop.
    virtual bool ModalOpen() const { return false; }

    // The modal name prompt. Caption and prompt are UTF-8; text holds the
    // starting text on entry and the entered text on return, both as
    // Windows-1251 bytes, the encoding of leader names. Returns true on OK.
    virtual bool PromptName(const std::string& /*caption*/, const std::string& /*prompt*/, std::string& /*text*/) {
        return false;
    }

    // The leaders command: the current variant's table in the leaders
    // window, modal; returns when it was closed.
    virtual void ShowLeadersWindow() {}
};

TScreen& Screen();
// Installs a port; null restores the one that does nothing.
void SetScreen(TScreen* screen);
