/*
 * Hands the command line, component registration and pilot factory to RunApp.
 */
#include "app/game_components.h"
#include "autopilot/match_pilot.h"
#include "host/cli/command_line.h"

int main(int argc, char** argv) {
    return vorla::RunApp(argc, argv, vorla::RegisterGameComponents, vorla::MakeMatchPilot);
}
