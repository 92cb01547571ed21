// The NIF and KFM readers.
