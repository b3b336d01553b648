#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingApi.h"

namespace
{

TEST(CommonScriptingClasses, NamesTheCoreLibrarysClassesAndEnumeratorMethods)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    struct Case
    {
        ScriptingClass* klass;
        const char* namespaze;
        const char* name;
    };
    const Case cases[] = {
        {classes.object, "System", "Object"},
        {classes.int_32, "System", "Int32"},
        {classes.boolean, "System", "Boolean"},
        {classes.string, "System", "String"},
        {classes.floatSingle, "System", "Single"},
        {classes.floatDouble, "System", "Double"},
        {classes.byte, "System", "Byte"},
        {classes.charType, "System", "Char"},
        {classes.iEnumerator, "System.Collections", "IEnumerator"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.klass, nullptr);
        EXPECT_STREQ(morlat_class_get_namespace(c.klass), c.namespaze);
        EXPECT_STREQ(morlat_class_get_name(c.klass), c.name);
    }
    ASSERT_NE(classes.floatSingleArray, nullptr);
    EXPECT_EQ(morlat_class_get_element_class(classes.floatSingleArray), classes.floatSingle);
    ASSERT_NE(classes.iEnumeratorMoveNext, nullptr);
    EXPECT_STREQ(morlat_method_get_name(classes.iEnumeratorMoveNext), "MoveNext");
    ASSERT_NE(classes.iEnumeratorGetCurrent, nullptr);
    EXPECT_STREQ(morlat_method_get_name(classes.iEnumeratorGetCurrent), "get_Current");
}

} // namespace
