#include "Runtime/serialize/tests/transfer/TransferTestSupport.h"

TypeRTTI TestCardAsset::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
class TransferEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartTransferTests(); }
};
const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new TransferEnvironment);
} // namespace
