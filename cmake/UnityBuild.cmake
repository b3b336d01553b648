# Jumbo builds: each target compiles its sources in batches, one translation unit per batch, so the
# standard library, gtest and our own core headers are parsed once per batch rather than once per
# file. The presets turn it on (CMAKE_UNITY_BUILD); -DCMAKE_UNITY_BUILD=OFF builds file by file.
#
# A source that defines a file-local name (anonymous namespace or static) that another source of
# the same target also defines, or that leans on another file's file-local name, cannot share a
# batch with it. List it here, with the name it clashes on: it is then compiled on its own. Paths
# are relative to the repository root.
set(VEMRO_UNITY_STANDALONE_SOURCES
  Runtime/core/memory/StackAllocator.cpp                    # Header, HeaderOf (DebugAllocator.cpp)
  Runtime/core/utilities/CommandLine.cpp                    # ToLowerAscii (StringUtility.cpp)
  Runtime/core/tests/LogMessageOnceTests.cpp                # g_Logged (CallbackArrayTests.cpp)
  Runtime/core/tests/concurrency/AtomicStackTests.cpp       # AsData, FromData (AtomicQueueTests.cpp)
  Runtime/core/tests/concurrency/JobSchedulingTests.cpp     # ForEachRecord (JobQueueTests.cpp)
  Runtime/content/LocalFileSystemPosix.cpp                  # kCopyBufferSize (FileCopy.cpp)
  Runtime/content/tests/StartupFileHelpersTests.cpp         # S (FileUtilitiesTests.cpp)
  Platform/morlat/tests/threads/ThreadingTests.cpp          # g_Unhandled (ThreadTests.cpp)
  Runtime/objects/TransformHierarchyEdits.cpp               # QueueHierarchy (Transform.cpp)
  Runtime/objects/MessageHandler.cpp                        # CStringLess (serialize/TransferConversions.h)
  Runtime/serialize/tests/transfer/TypeTreeGeneratorTests.cpp # Vector3 (TypeCheckedReaderTests.cpp)
  Classes/Vemro/DeviceQueries.cpp                           # StartsWith (DeviceGeneration.cpp)
  Classes/VemroAppController.cpp                            # kSourceFile (VemroAppController+Rendering.cpp)
  Runtime/player/tests/loop/PlayerLoopTests.cpp             # gNow, FakeClock (PlayerLoopFrameEntryTests.cpp)
)

# Marks the listed sources as compiled on their own in every directory of the build: a source's
# properties belong to the directory that makes its target, and any directory may.
function(vemro_apply_unity_exclusions)
  set(directories "${PROJECT_SOURCE_DIR}")
  set(all)
  while(directories)
    list(POP_FRONT directories directory)
    list(APPEND all "${directory}")
    get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${children})
  endwhile()
  list(TRANSFORM VEMRO_UNITY_STANDALONE_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
  set_source_files_properties(${sources} DIRECTORY ${all} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
