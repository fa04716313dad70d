// game/context_zirn.cpp — creating the game's two screens.
#include "game/context_zirn.h"

#include "game/save_file.h"
#include "game/screen_menu.h"
#include "game/screen_zirn.h"

#include <cerrno>

bool context_zirn::on_open()
{
    // The settings come first so that the saved mute is handed to the device before it opens.
    settings = read_settings();
    sound.set_muted(settings.mute);
    sound.open();
    // add_screen prints the failure and stops the program before its first frame.
    add_screen(std::make_unique<screen_zirn>(), "zirn");
    // The game screen is added first: on_frame and on_key_first find it at screens[0] and the menu
    // at screens[1].
    add_screen(std::make_unique<screen_menu>(), "menu");
    switch_screen("menu");
    return true;
}

bool context_zirn::save_progress()
{
    if (keep_progress_file)
        return false;
    if (write_progress(progress))
        return true;
    // errno is read straight after the failed write, before any other call can change it.
    report_save_failure(default_progress_path, errno);
    return false;
}

void context_zirn::on_close()
{
    sound.close();
}

void context_zirn::on_frame()
{
    const auto* zirn = screens.empty() ? nullptr : static_cast<const screen_zirn*>(screens[0].get());
    // frame runs even while the bike is not heard, so the engine's gains fade to silence instead
    // of stopping at once.
    sound.frame(frame_time, zirn && current() == zirn && zirn->run_ready);
}

bool context_zirn::on_key_first(int key, bool pressed, bool repeat)
{
    if (key == key_ghost)
    {
        const auto* zirn = screens.empty() ? nullptr : screens[0].get();
        // Returning false leaves G unhandled here wherever the ghost does not apply.
        if (!zirn || current() != zirn || demo || replay_mode)
            return false;
        if (pressed && !repeat)
            toggle_ghost();
        return true;
    }
    if (key != key_mute)
        return false;
    const auto* menu = screens.size() > 1 ? static_cast<const screen_menu*>(screens[1].get()) : nullptr;
    // On that page M is typed into the name, so it is left unhandled here.
    if (menu && current() == menu && menu->page == page_replay_name)
        return false;
    if (pressed && !repeat)
        toggle_mute();
    return true;
}

void context_zirn::toggle_mute()
{
    settings.mute = !settings.mute;
    sound.set_muted(settings.mute);
    (void)write_settings(settings);
}

void context_zirn::toggle_ghost()
{
    settings.ghost = !settings.ghost;
    (void)write_settings(settings);
}
