// `tngtool find IN TEXT`: the index, a tab and the caption of every entry of IN that holds TEXT.
#include "document/FindNext.h"
#include "tools/Commands.h"
#include "tools/ToolFiles.h"

int RunFind(const Arguments& arguments) {
    if (arguments.size() != 2) return WrongCall;
    const Document* document = LoadDocument(arguments[0]);
    if (document == nullptr) return Failed;
    const std::vector<std::string>& captions = document->captions.items();
    TextMatcher matcher(arguments[1]);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        if (!matcher.matches(document->entries[i])) continue;
        if (!WriteLine(std::to_string(i) + "\t" + captions[i])) return Failed;
    }
    return Succeeded;
}
