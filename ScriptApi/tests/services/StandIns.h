#pragma once
// Stand-ins for the internal calls whose native side the engine does not register yet (and for
// the two whose real side would end the test process or hide the order of calls). Each records
// what it was given; results are what the test set beforehand.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"

namespace StandIn
{

struct Calls
{
    std::vector<std::string> lines; // one per call: "Name(arguments)"
    // Answers.
    int32_t activeSceneHandle = 0;
    System::Object* loadResult = nullptr; // Resources::Load, LoadAsset_Internal, LoadFromFile
    System::Array* arrayResult = nullptr; // LoadAll, FindObjectsOfTypeAll, sub-asset loads
    System::Object* operation = nullptr;  // scene loads, UnloadUnusedAssets
    System::Object* jsonResult = nullptr; // FromJson
    const char* moveRefusal = nullptr;    // MoveGameObjectToScene raises ArgumentException with it
    std::vector<System::Exception*> loggedExceptions;
};

Calls& Recorded();
// Clears the lines and answers.
void Reset();
// Registers every stand-in; after the engine's own tables, so that these replace the real ones.
void RegisterAll();

std::string Text(System::String* text);

} // namespace StandIn
