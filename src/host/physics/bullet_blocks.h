#pragma once
// Bullet's memory comes from kept lists of freed blocks (see bullet_blocks.cpp), set up before
// main in every program that links the physics host. Fresh blocks come from operator new.
namespace vorla {

// True once the lists are Bullet's allocator; asking also keeps them linked in.
bool BulletBlocksKept();

}  // namespace vorla
