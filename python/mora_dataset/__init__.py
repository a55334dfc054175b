"""mora-dataset: runs regionScore and regionStats over every model of a data set
and gathers the results into tidy CSV files, summary tables and plots."""

__version__ = "1.0.0"
