// A test game core that exports every name the engine imports, as stubs that return zero. Built with
// VRN_TESTCORE_OMIT_THREE it leaves out the imports at (zero-based) positions 1, 100 and the last one, so
// the engine's export check has exactly three names to report.
#ifdef VRN_TESTCORE_OMIT_THREE
#define VRN_OMITTED                                                                                          \
    ".if (vrn_import_index - 1) && (vrn_import_index - 100) && (vrn_import_index - vrn_last_import)\n"
#else
#define VRN_OMITTED ".if 1\n"
#endif

#define VRN_GAMECORE_IMPORT(symbol) "    .set vrn_last_import, vrn_last_import + 1\n"
asm(".set vrn_last_import, -1\n"
#include "gamecore/sdk/gamecore_imports.inc"
);
#undef VRN_GAMECORE_IMPORT

#define VRN_GAMECORE_IMPORT(symbol)                                                                          \
    VRN_OMITTED ".globl " #symbol "\n.type " #symbol ", @function\n" #symbol                                 \
                ":\n    xorl %eax, %eax\n    ret\n.size " #symbol ", . - " #symbol                           \
                "\n.endif\n.set vrn_import_index, vrn_import_index + 1\n"
asm(".text\n.set vrn_import_index, 0\n"
#include "gamecore/sdk/gamecore_imports.inc"
);
