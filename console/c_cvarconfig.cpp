// Console variables into the configuration file, one category per section.
// Variable names are unique, and the writers start from an empty section, so
// entries are appended without a search of the section for each.
#include "console/c_cvars.h"
#include "console/configfile.h"

void C_WriteCVarsToConfig(FConfigFile *config, int category)
{
	for (FBaseCVar *var = FBaseCVar::GetFirst(); var != nullptr; var = var->GetNext())
	{
		if (C_CVarInCategory(var, category))
			config->SetEntryValue(var->GetName(), var->GetText(), true);
	}
}
