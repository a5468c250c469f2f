// ComRuntime
