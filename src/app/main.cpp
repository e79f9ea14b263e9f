#include "app/game_components.h"
#include "host/cli/command_line.h"

int main(int argc, char** argv) {
    return vorla::RunApp(argc, argv, vorla::RegisterGameComponents);
}
