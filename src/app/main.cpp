#include "app/game_components.h"
#include "host/platform/app.h"

int main(int argc, char** argv) {
    return vorla::RunApp(argc, argv, vorla::RegisterGameComponents);
}
