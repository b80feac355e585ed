package com.citydrive.game;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's activity does the window, the GL ES context, touch, sound and the
 * app lifecycle; this names the native libraries it loads, in dependency order. libmain.so is
 * the game (app/main.cpp, built as a shared library with its main renamed SDL_main).
 */
public class CitydriveActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "openal", "main"};
    }
}
