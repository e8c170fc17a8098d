/*
 * Turns the outcome of a user preset operation into the end of a sentence. Disk failures are
 * worded by orbel::describe with a place, and a refusal by the trash names the user's trash folder
 * with its full path.
 */
#include "processor/PresetProblemText.h"

#include "services/Trash.h"

namespace marqen
{

juce::String describe(const PresetFileOutcome& outcome)
{
    switch (outcome.problem)
    {
    case PresetFileProblem::none:
        // No problem breaks out to the empty string returned below.
        break;
    case PresetFileProblem::nameIllegal:
        return "the name cannot be a file name";
    case PresetFileProblem::nameTaken:
        return "a preset or file of that name exists";
    case PresetFileProblem::fileGone:
        return "its file was renamed or removed";
    case PresetFileProblem::fileUnreadable:
        return "its file cannot be read";
    case PresetFileProblem::notWritten:
        return orbel::describe(outcome.disk, "the presets folder");
    case PresetFileProblem::trashRefused:
        return orbel::describe(outcome.disk,
                               "the trash folder \"" + orbel::userTrashFolder().getFullPathName() + "\"");
    }
    return {};
}

} // namespace marqen
