// The yardstick for the window build: the least an SDL2 + OpenGL 3.3 program does to show a window.
// Same context attributes and window size as the game; clears and swaps at 30 frames a second (as the
// home screen runs) until killed or for the seconds given. Prints the steady clock at its first swap,
// so a launcher can time exec -> first frame the same way it times the game.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <SDL.h>
#include <epoxy/gl.h>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1e9;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "minimal_gl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "minimal_gl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(2);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool first = true;
    bool running = true;
    while (running) {
        const Clock::time_point frameStart = Clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (first) {
            first = false;
            std::printf("first frame shown (steady clock %.6f s)\n",
                        std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
            std::fflush(stdout);
        }
        if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds) break;
        std::this_thread::sleep_until(frameStart + std::chrono::microseconds(33333));
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
